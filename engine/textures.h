// Internal: the input, output and layer buffers as textures on fixed units
// with the pass's sampler state.
#pragma once

#include "engine/engine_state.h"

namespace qv {

constexpr int kUnitInput = 0;
constexpr int kUnitOutput = 1;
constexpr int kFirstLayerUnit = 2;

// The buffer behind each texture unit; null where the unit has none.
struct TextureSources {
    PF_EffectWorld *unit[kTextureUnits] = {};
};
TextureSources textureSources(const PassFrame &ctx);

// The samplers whose read at the pixel's own coordinate must fetch the texel
// rather than filter: bit n for unit n, set where the pass gives the unit a
// texture of the frame's size under a filter that could blend it with its
// neighbours. outLayer, left on unit 0 when the output is no input, follows it.
uint32_t exactSamplers(const PassFrame &ctx);

// Grows the staging buffer for a strip of the largest source; false (message queued) if
// it cannot, or if a source is larger than the GL allows for a texture.
bool stageForTextures(EngineState &s, const TextureSources &sources);

// Defines unit `unit`'s texture from the source's pixels, clipped to the
// frame, converted and uploaded through the staging buffer a strip of rows
// at a time; layers record their size.
void defineTexture(EngineState &s, int unit, const PF_EffectWorld *source, float *layerResolution);

} // namespace qv
