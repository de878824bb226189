#include "lua/lua_check.h"


#include <cstdlib>
#include <cstring>

namespace qv {

const char kStringExpected[] = "Wrong parameter type: A string should be sent";
const char kIntegerExpected[] = "Wrong parameter type: An integer should be sent";
const char kNumberExpected[] = "Wrong parameter type: A number should be sent";
const char kBooleanExpected[] = "Wrong parameter type: A boolean should be sent";
const char kIndexRange[] = "Index should be an integer in range 0~9.";
const char kLayerIndexRange[] = "Index should be an integer in range -2~9.";
const char kUniformNameExpected[] = "Wrong parameter type: Uniform names should be strings";

namespace {

// What is wrong with a named uniform's value, by fault; %s is the name, %d the count it holds.
const char *const kUniformFaultFormats[] = {
    "Wrong parameter type: Uniform '%s' should be sent a number or a table of 2 to 4 numbers",  // None
    "Uniform '%s' is not an active uniform of the pass (declared and read by the code)",       // NotActive
    "Uniform '%s' is set by the engine; give the pass a uniform of its own",                    // EngineOwned
    "Uniform '%s' is not a float, int or bool, nor a vector of them",                           // Unsupported
    "Uniform '%s' holds %d number(s): a number, or a table of that many, should be sent",      // WrongCount
    "Uniform '%s' is an integer: a 32-bit integer should be sent",                              // NotInteger
};

} // namespace

void raiseUniformError(lua_State *L, const std::string &name, NamedUniformFault fault, int expected)
{
    pushScriptPosition(L);
    lua_pushfstring(L, kUniformFaultFormats[static_cast<int>(fault)], name.c_str(), expected);
    lua_concat(L, 2);
    lua_error(L);
    std::abort();  /* not reached */
}

namespace {

// Where `magic` sits inside a PCData (after the PassFrame it extends).
std::size_t magicOffset()
{
    static const PCData probe;
    return static_cast<std::size_t>(reinterpret_cast<const char *>(&probe.magic) -
                                    reinterpret_cast<const char *>(&probe));
}

} // namespace

PCData *toContext(lua_State *L)
{
    if (lua_type(L, 1) != LUA_TLIGHTUSERDATA)
        return nullptr;
    auto *pc = static_cast<PCData *>(lua_touserdata(L, 1));
    uint32_t magic = 0;
    if (pc)
        std::memcpy(&magic, reinterpret_cast<const char *>(pc) + magicOffset(), sizeof magic);  /* a forged pointer need not be aligned */
    return magic == kPCDataMagic ? pc : nullptr;
}

lua_Integer checkInteger(lua_State *L, int index)
{
    if (!lua_isinteger(L, index))
        raiseMessage(L, kIntegerExpected);
    return lua_tointeger(L, index);
}

lua_Integer checkRange(lua_State *L, int index, lua_Integer lo, lua_Integer hi, const char *rangeMessage)
{
    lua_Integer value = checkInteger(L, index);
    if (lua_Unsigned(value) - lua_Unsigned(lo) > lua_Unsigned(hi) - lua_Unsigned(lo))
        raiseMessage(L, rangeMessage);  /* unsigned, so values below lo fail too */
    return value;
}

const char *checkString(lua_State *L, int index, std::size_t *length)
{
    if (!lua_isstring(L, index))
        raiseMessage(L, kStringExpected);
    return lua_tolstring(L, index, length);
}

lua_Number checkNumber(lua_State *L, int index)
{
    int isNumber = 0;
    lua_Number value = lua_tonumberx(L, index, &isNumber);
    if (!isNumber)
        raiseMessage(L, kNumberExpected);
    return value;
}

bool checkBoolean(lua_State *L, int index)
{
    if (lua_type(L, index) != LUA_TBOOLEAN)
        raiseMessage(L, kBooleanExpected);
    return lua_toboolean(L, index) != 0;
}

int32_t checkCoordinate(lua_State *L, int index)
{
    double v = checkNumber(L, index);
    if (!(v > -2147483648.5 && v < 2147483647.5))
        return INT32_MIN;  /* its rounding does not fit (or NaN): outside every buffer */
    int32_t t = int32_t(v);  /* toward zero; v - t is exact */
    double fraction = v - t;
    return fraction >= 0.5 ? t + 1 : fraction <= -0.5 ? t - 1 : t;  /* what round() does, without the call */
}

} // namespace qv
