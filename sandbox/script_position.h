// Errors raised for a script name the script's line, the way Lua's own
// library functions report theirs: this is how the host's log (and whoever
// reads it) tells an error from a returned text.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace qv {

// Raises `message` as a Lua error with the position of the script's line
// that called.
[[noreturn]] void raiseMessage(lua_State *L, const char *message);
[[noreturn]] void raiseMessage(lua_State *L, const char *message, std::size_t length);

// Pushes "chunk:line: " of the script's line that called (frames of the host's
// own Lua code skipped), or "" when a C function called, as luaL_where has it.
void pushScriptPosition(lua_State *L);

} // namespace qv
