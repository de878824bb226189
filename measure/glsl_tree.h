// Internal: glslang's parse of the source and the walk of its tree, for the
// storage and the work the driver makes of it. glslang is seen nowhere else.
#pragma once

#include "measure/glsl_macros.h"

#include <string_view>

namespace qv {

// Measures `source`, whose first `ownLength` bytes are the engine's own,
// against the array and work bounds.
GlslMeasure measureGlslTree(std::string_view source, std::size_t ownLength);

} // namespace qv
