// Argument checks shared by every Lua host function, in the manner of
// lauxlib: each check raises one fixed message, so every error of the same
// kind reads alike. Stack indices count the context as 1,
// so a script's first argument is at index 2.
#pragma once

#include "base/render_context.h"
#include "engine/named_uniforms.h"
#include "sandbox/script_position.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

extern const char kStringExpected[];   // "Wrong parameter type: A string should be sent"
extern const char kIntegerExpected[];  // "Wrong parameter type: An integer should be sent"
extern const char kNumberExpected[];   // "Wrong parameter type: A number should be sent"
extern const char kBooleanExpected[];  // "Wrong parameter type: A boolean should be sent"
extern const char kIndexRange[];       // "Index should be an integer in range 0~9."
extern const char kLayerIndexRange[];  // "Index should be an integer in range -2~9."
extern const char kUniformNameExpected[];  // "Wrong parameter type: Uniform names should be strings"

// Raises the error for the value a GLSL pass's table gives uniform `name`:
// the pass's `fault` (expected: the uniform's count of numbers), or for
// NamedUniformFault::None, a value that is neither a number nor a table of 2
// to 4 numbers.
[[noreturn]] void raiseUniformError(lua_State *L, const std::string &name, NamedUniformFault fault, int expected);

// The render context at index 1: null unless a light userdata that begins
// with the magic word.
PCData *toContext(lua_State *L);

// The script's own argument count, the context left out.
inline int argCount(lua_State *L) { return lua_gettop(L) - 1; }

// A value of Lua's integer subtype (a float such as 1.0 is refused).
lua_Integer checkInteger(lua_State *L, int index);
// An integer within lo..hi, else `rangeMessage`.
lua_Integer checkRange(lua_State *L, int index, lua_Integer lo, lua_Integer hi, const char *rangeMessage);
// A string or a number (lua_isstring); its bytes and length.
const char *checkString(lua_State *L, int index, std::size_t *length = nullptr);
// A number or a numeric string (lua_isnumber).
lua_Number checkNumber(lua_State *L, int index);
// A boolean by its Lua type, not its truth value.
bool checkBoolean(lua_State *L, int index);
// A number rounded to the nearest integer, halves away from zero; a value
// that does not fit 32 bits (NaN included) becomes INT32_MIN.
int32_t checkCoordinate(lua_State *L, int index);

} // namespace qv
