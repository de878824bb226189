// What the plug-in tells the user during a render, learnt the way the host
// can learn it: the entries it adds to its debug log window through
// AEGP_ExecuteScript. The plug-in is not asked anything it would not be asked
// in the host; qvhost only listens to the scripts it runs. Whether an entry
// reports a failed frame is the call's own argument, a value the plug-in
// decided; the text is only shown.
#pragma once

#include <string>
#include <vector>

namespace qvh {

struct LogEntry {
    std::string text;
    bool failure = false;  // the message of a frame whose code failed
};

// Puts a listener in front of the host's script runner (installed already).
void listenToDebugLog();

// The log entries the plug-in sends on this thread while the object lives.
class DebugLogCapture {
public:
    DebugLogCapture();
    ~DebugLogCapture();
    DebugLogCapture(const DebugLogCapture &) = delete;
    DebugLogCapture &operator=(const DebugLogCapture &) = delete;

    const std::vector<LogEntry> &entries() const { return entries_; }
    void add(LogEntry entry) { entries_.push_back(std::move(entry)); }

private:
    DebugLogCapture *previous_;
    std::vector<LogEntry> entries_;
};

// Whether a failure's message says the engine could not make its OpenGL
// context (the windowing system refused its hidden window): no frame can
// render on this machine, which is worth its own advice and status.
bool isNoGlMessage(const std::string &message);

// Advice for code that failed when it looks like another language than the
// one it ran as: Shadertoy code (mainImage and no main) run as GLSL, a .lua
// file run as GLSL or Shadertoy. Empty otherwise.
std::string languageHint(const std::string &code, const std::string &codeFile, bool asLua, bool asGlsl);

// A Lua message as qvhost shows it: the position Lua gives the chunk
// (`[string "first line..."]:3:`) named after the code file instead. For
// display only.
std::string withCodeFileName(const std::string &message, const std::string &codeFile);

} // namespace qvh
