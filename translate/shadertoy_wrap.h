// The render-time wrapping of Shadertoy-dialect code. Pure text in,
// text out; the engine then puts its version line and prelude in front.
#pragma once

#include <string>

namespace qv {

// The #define block put in front of the code (ends in four spaces, no line
// feed: the code's first line continues it) and the main() put after it.
extern const char kShadertoyHead[];
extern const char kShadertoyTail[];

// What iMouse's x and y are made of. PointAsStored: point 0 as the host
// stores it, y counted down from the top, which effects made before iMouse
// followed the point keep reading; FollowsPoint: the website's mouse, y
// counted up from the bottom, at the point the host shows.
enum class ShadertoyMouse { PointAsStored, FollowsPoint };

// `head` (either wrapping's) with its first "point[0]", the mouse's, made
// as `mouse` says.
std::string headWithMouse(const char *head, ShadertoyMouse mouse);

// Wraps a per-render copy of the code in place.
void wrapShadertoyCode(std::string &code, ShadertoyMouse mouse = ShadertoyMouse::PointAsStored);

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
