// The debug log window: its opening, and the script texts that feed it. The
// window and its log live in the host's script engine (scripts/debug_manager.jsx);
// until it has been opened once the hooks do not exist there, so a text sent
// earlier fails in the host, and its sender ignores that.
#pragma once

#include "sdk/ae_sdk.h"

#include <string>

namespace qv {

class SuiteAccess;
struct GlobalData;

// What an entry of the log is: a note (a script's debug.add, its returned
// text, advice) or the message of a frame whose code failed. The kind goes
// to the host's script as its own argument, so that whoever reads the log
// learns the frame's outcome as a value, never from the text.
enum class LogEntry { Note, Failure };

// Adds `line` (any text; escaped here) as the newest entry; a failure's call
// carries the kind 'failure' as a second argument.
std::string debugLogAddScript(const std::string &line, LogEntry kind = LogEntry::Note);
// Drops the `count` newest entries.
std::string debugLogSubScript(long long count);
// Keeps at most the `count` newest entries.
std::string debugLogRemainScript(long long count);
// Empties the log.
std::string debugLogClearScript();

// Opens a new log window (a new, empty log) and records that one exists.
// The result is the host's error code for the script.
A_Err openDebugWindow(SuiteAccess &suites, GlobalData *global);

} // namespace qv
