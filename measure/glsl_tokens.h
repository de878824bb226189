// Internal: the token pass over the expanded source, which bounds what the
// parsers after it recurse on and finds the reserved names the user's code
// uses.
#pragma once

#include "measure/glsl_macros.h"

namespace qv {

GlslMeasure checkGlslTokens(const ExpandedGlsl &x);

} // namespace qv
