/*
 * Builds script texts that call the debug log window's _QUORVEL_ hooks, each behind a check for
 * its hook, and opens the window by running the manager script followed by its open call.
 */
#include "bridge/debug_log.h"

#include "embedded/kDebugManagerScript.h"
#include "base/global_data.h"
#include "support/text.h"
#include "bridge/script_bridge.h"

namespace qv {

std::string debugLogAddScript(const std::string &line, LogEntry kind)
{
    std::string text = line;
    // Escaped so that any text can sit inside the single-quoted literal built below.
    EscapeForScript(text);
    return "if(_QUORVEL_log) _QUORVEL_log('" + text + (kind == LogEntry::Failure ? "', 'failure');" : "');");
}

std::string debugLogSubScript(long long count)
{
    return "if(_QUORVEL_sub) _QUORVEL_sub(" + std::to_string(count) + ");";
}

std::string debugLogRemainScript(long long count)
{
    return "if(_QUORVEL_remain) _QUORVEL_remain(" + std::to_string(count) + ");";
}

std::string debugLogClearScript() { return "if(_QUORVEL_clear) _QUORVEL_clear();"; }

A_Err openDebugWindow(SuiteAccess &suites, GlobalData *global)
{
    // The flag below is set whatever error the script returns.
    A_Err err = RunScript(suites, std::string(kDebugManagerScript) + "\n_QUORVEL_openLog();\n");
    global->debugWindowOpened = 1;  /* the render logs from now on */
    return err;
}

} // namespace qv
