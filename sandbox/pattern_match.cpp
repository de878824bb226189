// The matcher's hooks are the sandbox's abort check and pattern guard. The
// four functions replace the library's in the table scripts see: no original
// is kept anywhere a script could reach it.
#include "sandbox/pattern_match.h"

#include "lua53/string_match.h"
#include "sandbox/abort_watch.h"
#include "sandbox/pattern_guard.h"

namespace qv {

void replacePatternMatching(lua_State *L)
{
    static const lua53::MatchHooks hooks = {checkAbort, refuseCostlyPattern};
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_getfield(L, -1, LUA_STRLIBNAME);
    lua53::setMatchFunctions(L, -1, &hooks);
    lua_pop(L, 2);
}

} // namespace qv
