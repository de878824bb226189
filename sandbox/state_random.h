// math.random and math.randomseed for a render's Lua state. Lua 5.3's own
// pair draws from the C library's one process-wide generator, so a frame's
// numbers would depend on what the process rendered before it and on the
// order of its threads. Here each state carries its own generator, started
// from the same fixed seed, so a frame is a function of its script alone.
#pragma once

#include <cstdint>

struct lua_State;

namespace qv {

// The seed every state's generator starts from (math.randomseed(0) gives it back).
constexpr int64_t kInitialRandomSeed = 0;

// Replaces math.random and math.randomseed of L's math library with ones
// that share one generator private to L (an upvalue of both).
void installStateRandom(lua_State *L);

} // namespace qv
