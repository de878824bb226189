// getinfo is written here rather than run in place: Lua's own fills the
// table from every option asked for, 'f' (the frame's function) included.
// Its argument rules are Lua's: an optional thread, then a level converted
// as luaL_checkinteger converts it ("2" and 2.0 are level 2, 2.5 an error)
// or a function, then the options.
#include "sandbox/debug_library.h"

#include <lua.hpp>

#include <climits>
#include <cstring>
#include <string>

namespace qv {
namespace {

// Options Lua knows; of them, 'f' and 'L' (the function and its lines) are
// accepted and left out.
constexpr char kKnownOptions[] = "SlntufL";
constexpr char kKeptOptions[] = "Slntu";

void setField(lua_State *L, const char *name, const char *value)
{
    lua_pushstring(L, value);
    lua_setfield(L, -2, name);
}

void setField(lua_State *L, const char *name, lua_Integer value)
{
    lua_pushinteger(L, value);
    lua_setfield(L, -2, name);
}

// The options to ask lua_getinfo for; raises Lua's error for an unknown one.
std::string keptOptions(lua_State *L, int arg)
{
    const char *options = luaL_optstring(L, arg, "flnStu");
    std::string kept;
    for (const char *c = options; *c; ++c) {
        if (!std::strchr(kKnownOptions, *c))
            luaL_argerror(L, arg, "invalid option");
        if (std::strchr(kKeptOptions, *c) && kept.find(*c) == std::string::npos)
            kept += *c;
    }
    return kept;
}

// The table of what `ar` holds for `options`, as Lua's getinfo names it.
void pushInfo(lua_State *L, const lua_Debug &ar, const std::string &options)
{
    lua_createtable(L, 0, 12);
    if (options.find('S') != std::string::npos) {
        setField(L, "source", ar.source);
        setField(L, "short_src", ar.short_src);
        setField(L, "linedefined", ar.linedefined);
        setField(L, "lastlinedefined", ar.lastlinedefined);
        setField(L, "what", ar.what);
    }
    if (options.find('l') != std::string::npos)
        setField(L, "currentline", ar.currentline);
    if (options.find('u') != std::string::npos) {
        setField(L, "nups", ar.nups);
        setField(L, "nparams", ar.nparams);
        lua_pushboolean(L, ar.isvararg);
        lua_setfield(L, -2, "isvararg");
    }
    if (options.find('n') != std::string::npos) {
        setField(L, "name", ar.name);  /* nil when unknown */
        setField(L, "namewhat", ar.namewhat);
    }
    if (options.find('t') != std::string::npos) {
        lua_pushboolean(L, ar.istailcall);
        lua_setfield(L, -2, "istailcall");
    }
}

int limitedGetinfo(lua_State *L)
{
    int arg = lua_type(L, 1) == LUA_TTHREAD ? 1 : 0;
    lua_State *thread = arg ? lua_tothread(L, 1) : L;
    std::string options = keptOptions(L, arg + 2);
    lua_Debug ar;
    if (lua_type(L, arg + 1) == LUA_TFUNCTION) {
        lua_pushvalue(L, arg + 1);
        lua_getinfo(L, (">" + options).c_str(), &ar);  /* pops the function */
        pushInfo(L, ar, options);
        return 1;
    }
    lua_Integer level = luaL_checkinteger(L, arg + 1);
    if (level < 0 || level > INT_MAX || !lua_getstack(thread, int(level), &ar)) {
        lua_pushnil(L);  /* level out of range */
        return 1;
    }
    lua_getinfo(thread, options.c_str(), &ar);
    pushInfo(L, ar, options);
    return 1;
}

} // namespace

void shrinkDebugLibrary(lua_State *L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield(L, -1, LUA_DBLIBNAME);
    lua_createtable(L, 0, 2);
    lua_getfield(L, -2, "traceback");  /* reads names and lines only */
    lua_setfield(L, -2, "traceback");
    lua_pushcfunction(L, limitedGetinfo);
    lua_setfield(L, -2, "getinfo");
    lua_pushvalue(L, -1);
    lua_setfield(L, -4, LUA_DBLIBNAME);
    lua_setglobal(L, LUA_DBLIBNAME);
    lua_pop(L, 2);
}

} // namespace qv
