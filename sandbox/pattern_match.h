// string.find, match, gmatch and gsub as the script sees them: Lua's own
// matcher (lua53/string_match.h), with its loops answering to the host's
// abort and patterns beyond reason refused before they run (pattern_guard.h).
#pragma once

#include <lua.hpp>

namespace qv {

// Puts the four functions in the string library in place of the library's.
void replacePatternMatching(lua_State *L);

} // namespace qv
