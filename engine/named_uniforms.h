// Values a caller gives a pass's own uniforms by name (qv.glsl's table). The
// program stays the one compiled for the code; only the values change. The
// pass refuses a value that has no place in the program before it draws, and
// says which and why as a value.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qv {

struct NamedUniform {
    std::string name;
    double values[4] = {};
    int count = 1;  // 1 for a number, 2 to 4 for a vector
};

enum class NamedUniformFault {
    None,
    NotActive,    // no active uniform of that name (one the code never reads is not active)
    EngineOwned,  // the engine sets it (time, slider, ...)
    Unsupported,  // not a float, int or bool, or a vector of them (arrays, matrices, samplers)
    WrongCount,   // the uniform holds `expectedCount` numbers
    NotInteger,   // an int or ivec given a number that is not a 32-bit integer
};

struct NamedUniforms {
    std::vector<NamedUniform> values;
    // Set by the pass: its first refused value and why (fault None: all were set).
    std::size_t refused = 0;
    NamedUniformFault fault = NamedUniformFault::None;
    int expectedCount = 0;
};

} // namespace qv
