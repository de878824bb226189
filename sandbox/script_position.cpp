#include "sandbox/script_position.h"

#include "sandbox/runtime_context.h"

#include <cstdlib>
#include <cstring>

namespace qv {
namespace {

bool isHostSource(lua_State *L, const char *source)
{
    RuntimeContext *rc = runtimeContextOf(L);
    return rc && rc->hostSource && std::strcmp(source, rc->hostSource) == 0;
}

} // namespace

void raiseMessage(lua_State *L, const char *message)
{
    raiseMessage(L, message, std::strlen(message));
}

void raiseMessage(lua_State *L, const char *message, std::size_t length)
{
    pushScriptPosition(L);
    lua_pushlstring(L, message, length);
    lua_concat(L, 2);
    lua_error(L);  /* throws: Lua is built as C++ here */
    std::abort();  /* not reached */
}

void pushScriptPosition(lua_State *L)
{
    lua_Debug ar;
    int level = 1;
    for (; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline <= 0) {
            lua_pushliteral(L, "");  /* called from C (pcall, say), as luaL_where has it */
            return;
        }
        if (!isHostSource(L, ar.source)) {
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
            return;
        }
    }
    // The script's frame is gone: `return f(...)` replaced it (a tail call).
    // Its chunk is still the place to name, without a line.
    RuntimeContext *rc = runtimeContextOf(L);
    if (level > 1 && rc && !rc->scriptSource.empty())
        lua_pushfstring(L, "%s: ", rc->scriptSource.c_str());
    else
        lua_pushliteral(L, "");
}

} // namespace qv
