// The render-time wrapping of Shadertoy-dialect code. Pure text in,
// text out; the engine then puts its version line and prelude in front.
#pragma once

#include <string>

namespace qv {

// The #define block put in front of the code (ends in four spaces, no line
// feed: the code's first line continues it) and the main() put after it.
extern const char kShadertoyHead[];
extern const char kShadertoyTail[];

// Wraps a per-render copy of the code in place.
void wrapShadertoyCode(std::string &code);

// The layers (bit n: layer n) that the code samples with a level, gradients
// or a bias (textureLod, textureGrad, texture with three arguments), which
// need mipmaps as the website makes them; a sampler the scan cannot name
// (a function's parameter, say) counts as every layer.
unsigned layersSampledWithLevel(const std::string &code);

// The channels (bit n: iChannel n) the code names outside its comments, as
// "iChannelN" or, once converted, "layer[N]"; an index that is no single
// digit names none. For the empty-frame hints, so a name the code never
// reads may count.
unsigned channelsNamed(const std::string &code);

} // namespace qv
