#include "lua/glsl_pass.h"

#include "engine/thread_engines.h"
#include "lua/lua_check.h"

#include <algorithm>

namespace qv {
namespace {

GLSLCore &engineFor(LuaGlslEngine which)
{
    return which == LuaGlslEngine::Glsl ? luaGlslEngine() : luaUnwrappedGlslEngine();
}

// The numbers of the vector table at the top of the stack, when it holds 2 to 4 and only numbers.
bool readVector(lua_State *L, NamedUniform &u)
{
    lua_Unsigned n = lua_rawlen(L, -1);
    if (n < 2 || n > 4)
        return false;
    u.count = int(n);
    for (int i = 0; i < u.count; ++i) {
        bool number = lua_rawgeti(L, -1, i + 1) == LUA_TNUMBER;
        u.values[i] = lua_tonumber(L, -1);
        lua_pop(L, 1);
        if (!number)
            return false;
    }
    return true;
}

// The value at the top of the stack for uniform `name`.
NamedUniform readValue(lua_State *L, std::string name)
{
    NamedUniform u;
    u.name = std::move(name);
    if (lua_type(L, -1) == LUA_TNUMBER)
        u.values[0] = lua_tonumber(L, -1);
    else if (lua_type(L, -1) != LUA_TTABLE || !readVector(L, u))
        raiseUniformError(L, u.name, NamedUniformFault::None, 0);
    return u;
}

// Clears the context's named values when the pass is over, however it ends.
struct NamedScope {
    PCData &ctx;
    NamedScope(PCData &c, NamedUniforms *named) : ctx(c) { ctx.named = named; }
    ~NamedScope() { ctx.named = nullptr; }
};

} // namespace

void touchLuaGlslEngine(LuaGlslEngine which)
{
    engineFor(which);
}

NamedUniforms readUniformTable(lua_State *L, int index)
{
    NamedUniforms named;
    lua_pushnil(L);  /* start 'next' loop */
    while (lua_next(L, index)) {
        if (lua_type(L, -2) != LUA_TSTRING)
            raiseMessage(L, kUniformNameExpected);
        std::size_t length = 0;
        const char *name = lua_tolstring(L, -2, &length);
        named.values.push_back(readValue(L, std::string(name, length)));
        lua_pop(L, 1);  /* keep the key for 'next' */
    }
    std::sort(named.values.begin(), named.values.end(),
              [](const NamedUniform &a, const NamedUniform &b) { return a.name < b.name; });
    return named;
}

PassReport runLuaGlslPass(LuaGlslEngine which, const std::string &code, PCData &ctx, bool wrap,
                          NamedUniforms *named)
{
    NamedScope scope(ctx, named);
    return renderAndTakeErrors(engineFor(which), code, &ctx, wrap);
}

} // namespace qv
