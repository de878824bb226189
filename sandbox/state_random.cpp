// xoshiro256** seeded through splitmix64: small, fast, and of far better
// quality than the C library's rand(). The argument rules and error texts are
// Lua 5.3's, so scripts see no difference but the numbers.
#include "sandbox/state_random.h"

#include <cstring>

#include <lua.hpp>

namespace qv {
namespace {

struct Generator {
    uint64_t s[4];
};

uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

uint64_t splitmix64(uint64_t &x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void seed(Generator &g, uint64_t value)
{
    for (uint64_t &word : g.s)
        word = splitmix64(value);  /* four outputs of a moving counter: not all zero */
}

uint64_t next(Generator &g)
{
    uint64_t *s = g.s;
    uint64_t result = rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

Generator &generatorOf(lua_State *L)
{
    return *static_cast<Generator *>(lua_touserdata(L, lua_upvalueindex(1)));
}

// A double in [0, 1) from the top 53 bits.
double nextUnit(Generator &g)
{
    return static_cast<double>(next(g) >> 11) * (1.0 / 9007199254740992.0);
}

// Lua 5.3's math_random, drawing from the state's generator.
int stateRandom(lua_State *L)
{
    double r = nextUnit(generatorOf(L));
    lua_Integer low, up;
    switch (lua_gettop(L)) {
    case 0: lua_pushnumber(L, static_cast<lua_Number>(r)); return 1;
    case 1: low = 1; up = luaL_checkinteger(L, 1); break;
    case 2: low = luaL_checkinteger(L, 1); up = luaL_checkinteger(L, 2); break;
    default: return luaL_error(L, "wrong number of arguments");
    }
    luaL_argcheck(L, low <= up, 1, "interval is empty");
    luaL_argcheck(L, low >= 0 || up <= LUA_MAXINTEGER + low, 1, "interval too large");
    r *= static_cast<double>(up - low) + 1.0;
    lua_pushinteger(L, static_cast<lua_Integer>(r) + low);
    return 1;
}

// Lua 5.3 truncates the seed to an integer; one outside the integers (huge,
// infinite, NaN) seeds from its bits instead of from undefined behaviour.
int stateRandomSeed(lua_State *L)
{
    lua_Number n = luaL_checknumber(L, 1);
    lua_Integer i = 0;
    uint64_t value = 0;
    if (lua_numbertointeger(n, &i))
        value = static_cast<uint64_t>(i);
    else
        std::memcpy(&value, &n, sizeof value);
    seed(generatorOf(L), value);
    return 0;
}

} // namespace

void installStateRandom(lua_State *L)
{
    lua_getglobal(L, LUA_MATHLIBNAME);
    Generator *g = static_cast<Generator *>(lua_newuserdata(L, sizeof(Generator)));
    seed(*g, static_cast<uint64_t>(kInitialRandomSeed));
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, stateRandom, 1);
    lua_setfield(L, -3, "random");
    lua_pushcclosure(L, stateRandomSeed, 1);
    lua_setfield(L, -2, "randomseed");
    lua_pop(L, 1);
}

} // namespace qv
