// GLSL passes (`glsl`, `full_glsl`) and the calls into the host's
// script engine (`js`, `alert` and the four debug-log functions).
#include "lua/glsl_pass.h"
#include "lua/script_functions.h"

#include "sandbox/abort_watch.h"
#include "lua/lua_check.h"
#include "sandbox/script_reach.h"
#include "support/text.h"
#include "bridge/debug_log.h"
#include "bridge/script_bridge.h"

#include <string>

namespace qv {
namespace {

// A script may open a dialog, which nobody can close where the host renders
// with no user interface; which scripts do cannot be told beforehand.
const char kJsInRenderEngineMessage[] =
    "qv.js is not available in the render engine (command-line or watch-folder rendering): a script may open "
    "a dialog there that nobody can close. Render this project from the After Effects window, or leave qv.js "
    "out of the frame's code.";

// qv.glsl(code [, values] [, useOutput]): the flag is read only where it is
// the last argument, as before the values were taken.
int glslPass(lua_State *L, LuaGlslEngine which, bool wrap)
{
    PCData *pc = toContext(L);
    if (!pc)
        return 0;
    touchLuaGlslEngine(which);
    pc->useOutputAsInput = 0;
    std::size_t length = 0;
    const char *code = checkString(L, 2, &length);
    bool hasValues = lua_type(L, 3) == LUA_TTABLE;
    NamedUniforms named = hasValues ? readUniformTable(L, 3) : NamedUniforms();
    int flagAt = hasValues ? 4 : 3;
    if (argCount(L) == flagAt - 1)
        pc->useOutputAsInput = checkBoolean(L, flagAt) ? 1 : 0;
    checkAbort(L);  /* no new pass once the host cancelled */
    PassReport pass = runLuaGlslPass(which, std::string(code, length), *pc, wrap, hasValues ? &named : nullptr);
    if (pass.result == PassResult::Stopped)
        checkAbort(L);  /* the host cancelled: the script goes no further on partial pixels */
    if (!pass.log.empty())
        raiseMessage(L, pass.log.data(), pass.log.size());
    if (named.fault != NamedUniformFault::None)
        raiseUniformError(L, named.values[named.refused].name, named.fault, named.expectedCount);
    return 0;
}

// The context when its `suites` is set and, for the debug functions, its
// "Debug" switch is on; else null. A render engine has no debug window to
// feed and nobody to close an alert: there both kinds of calls are dropped.
PCData *scriptContext(lua_State *L, bool needsDebug)
{
    PCData *pc = toContext(L);
    if (!pc || !pc->suites || pc->renderEngine || (needsDebug && !pc->debugLog))
        return nullptr;
    return pc;
}

std::string escaped(const char *text, std::size_t length)
{
    std::string s(text, length);
    EscapeForScript(s);
    return s;
}

// debug_sub and debug_remain: the count is 1 unless an integer is given.
int sendCount(lua_State *L, std::string (*script)(long long count))
{
    PCData *pc = scriptContext(L, true);
    if (!pc)
        return 0;
    int32_t count = lua_isinteger(L, 2) ? int32_t(lua_tointeger(L, 2)) : 1;
    RunScript(*pc->suites, script(count));
    return 0;
}

} // namespace

int luaGlsl(lua_State *L)
{
    return glslPass(L, LuaGlslEngine::Glsl, true);
}

int luaFullGlsl(lua_State *L)
{
    return glslPass(L, LuaGlslEngine::UnwrappedGlsl, false);
}

// The host's engine reads, writes and removes files and reaches the network
// with nothing to bound it, so a script's text runs there only where the host
// lets scripts do so.
int luaJs(lua_State *L)
{
    PCData *pc = toContext(L);
    if (pc && pc->renderEngine)
        raiseMessage(L, kJsInRenderEngineMessage);
    if (pc && !pc->scriptAccess)
        raiseMessage(L, scriptAccessOffMessage("qv.js").c_str());
    pc = scriptContext(L, false);
    if (!pc || !lua_isstring(L, 2))
        return 0;
    checkAbort(L);  /* no new script once the host cancelled */
    ScriptResult r = RunScriptWithResult(*pc->suites, lua_tostring(L, 2));
    checkAbort(L);  /* a script the host stopped stops the Lua script too */
    lua_pushlstring(L, r.result.data(), r.result.size());  /* empty where no handle came back */
    lua_pushlstring(L, r.error.data(), r.error.size());
    return 2;
}

int luaAlert(lua_State *L)
{
    PCData *pc = scriptContext(L, false);
    if (!pc)
        return 0;
    std::size_t length = 0;
    const char *message = checkString(L, 2, &length);
    RunScript(*pc->suites, "alert(\"" + escaped(message, length) + "\",\"Quorvel Lua alert\");");
    return 0;
}

int luaDebugAdd(lua_State *L)
{
    PCData *pc = scriptContext(L, true);
    if (!pc || argCount(L) != 1 || !lua_isstring(L, 2))
        return 0;
    std::size_t length = 0;
    const char *text = lua_tolstring(L, 2, &length);
    RunScript(*pc->suites, debugLogAddScript(std::string(text, length)));
    return 0;
}

int luaDebugSub(lua_State *L)
{
    return sendCount(L, debugLogSubScript);
}

int luaDebugRemain(lua_State *L)
{
    return sendCount(L, debugLogRemainScript);
}

int luaDebugClear(lua_State *L)
{
    if (PCData *pc = scriptContext(L, true))
        RunScript(*pc->suites, debugLogClearScript());
    return 0;
}

} // namespace qv
