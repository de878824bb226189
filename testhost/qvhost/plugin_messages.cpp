/*
 * Wraps the host's script runner so that each script it runs is also scanned for the plug-in's log
 * call, whose string arguments go to the innermost DebugLogCapture on the running thread. Captures
 * nest: each saves the one before and restores it when destroyed. The other functions read such
 * messages: spotting the engine's window text, suggesting a language and renaming Lua's chunk
 * position.
 */
#include "testhost/qvhost/plugin_messages.h"

#include "engine/engine_messages.h"
#include "testhost/host/host.h"
#include "testhost/scripting/script_engine.h"

#include <regex>

namespace qvh {
namespace {

// Per thread, so a capture sees only the scripts run on its own thread.
thread_local DebugLogCapture *current = nullptr;

// The plug-in's log call is "if(_QUORVEL_log) _QUORVEL_log('...');", or
// "..., 'failure');" for a failed frame's message, with escaped string
// literals; the script engine reads the literals back.
const char kLogCall[] = "_QUORVEL_log('";

void noteLogCall(const std::string &script)
{
    std::size_t at = script.find(kLogCall);
    // The last "');" in the script, so the span reaches past a second argument.
    std::size_t end = script.rfind("');");
    if (!current || at == std::string::npos || end == std::string::npos || end < at)
        return;
    // sizeof counts the terminating null, so subtracting 2 lands on the opening quote of the first
    // literal.
    std::size_t open = at + sizeof kLogCall - 2;  /* at the quote */
    try {
        // From that quote to the one before "');", wrapped in brackets, the arguments read back as
        // an array of strings; text that is not literals throws and is ignored.
        std::vector<std::string> arguments = scriptEngine().strings("[" + script.substr(open, end + 1 - open) + "]");
        if (!arguments.empty())
            current->add({arguments[0], arguments.size() > 1 && arguments[1] == "failure"});
    } catch (const std::exception &) {
        /* not literals after all: nothing learnt */
    }
}

const std::regex &luaPosition()
{
    static const std::regex position(R"(^\[string "[^\n]*?"\]:(\d+): )");
    return position;
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

void listenToDebugLog()
{
    // The runner is read and replaced under the host's mutex.
    std::lock_guard<std::mutex> lock(host().mutex);
    ScriptRunner runner = host().scriptRunner;
    host().scriptRunner = [runner](const std::string &script, std::string &result, std::string &error) {
        A_Err err = runner ? runner(script, result, error) : A_Err_NONE;
        // Noted after the script has run, whatever its result; with no runner before, the script
        // is only noted.
        noteLogCall(script);
        return err;
    };
}

DebugLogCapture::DebugLogCapture() : previous_(current)
{
    current = this;
}

DebugLogCapture::~DebugLogCapture()
{
    current = previous_;
}

bool isNoGlMessage(const std::string &message)
{
    /* GLSL and Shadertoy log the engine's text; a Lua pass raises it at the script's position */
    std::smatch position;
    // at is 0 unless the message starts with Lua's position, in which case the comparison starts
    // just after it.
    std::size_t at = std::regex_search(message, position, luaPosition()) ? position.length(0) : 0;
    // A prefix match: the engine's text may be followed by more.
    return message.compare(at, sizeof qv::msg::kWindowNotCreated - 1, qv::msg::kWindowNotCreated) == 0;
}

std::string languageHint(const std::string &code, const std::string &codeFile, bool asLua, bool asGlsl)
{
    static const std::regex mainImage(R"(\bmainImage\s*\()"), main(R"(\bmain\s*\()");
    // A .lua name matters only when the code did not already run as Lua.
    if (!asLua && endsWith(codeFile, ".lua"))
        return "the code file's name ends in .lua: if it is a Lua script, render it with --language lua";
    if (asGlsl && std::regex_search(code, mainImage) && !std::regex_search(code, main))
        return "the code defines mainImage and no main: it looks like Shadertoy code; render it with "
               "--language shadertoy";
    return "";
}

std::string withCodeFileName(const std::string &message, const std::string &codeFile)
{
    std::smatch position;
    if (codeFile.empty() || !std::regex_search(message, position, luaPosition()))
        return message;
    // For "[string \"void...\"]:3: bad" and code file "a.lua" this gives "a.lua:3: bad".
    return codeFile + ":" + position.str(1) + ": " + message.substr(position.length(0));
}

} // namespace qvh
