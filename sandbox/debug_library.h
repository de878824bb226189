// The debug library a script keeps: debug.traceback, and debug.getinfo with
// only the source and line fields. The rest of Lua's debug library reads or
// writes what the script does not own: another frame's locals (a C
// function's stack slots hold what it checked once and trusts, so swapping
// string.gsub's subject from its replacement function frees what gsub still
// reads), another frame's function, upvalues, the hooks the abort owns, the
// registry, the metatables of other types.
#pragma once

struct lua_State;

namespace qv {

// The state's `debug` (global and package.loaded) becomes a new table with
// traceback and the limited getinfo.
void shrinkDebugLibrary(lua_State *L);

} // namespace qv
