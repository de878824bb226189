// Internal: the engine's side of pixel conversion, the grow-only staging
// buffer, the read-back buffer and outBufferLayer, its private copy of the
// output for passes that read it.
#pragma once

#include "engine/engine_state.h"
#include "engine/pixel_convert.h"

namespace qv {

// Host buffer `world`, clipped to the frame, into float RGBA `dest`, bottom row first.
void copyToBuffer(EngineState &s, const PF_EffectWorld *world, float *dest);

// Depths uploaded in the host's channel order (undone by the texture's
// swizzle) instead of as converted floats, each defining the very texture the
// floats would: 8-bit bytes and 32-bit floats as they are. 16-bit values go
// as floats into RGBA32F: RGBA16's steps of 1/65535 cannot hold v / 32768,
// and the write-back's truncation would lose a step on half of them.
bool uploadsNative(int depth);

// The frame-clipped region of a source that becomes a texture, at the pass's depth.
struct TextureRegion {
    const PF_EffectWorld *world = nullptr;
    int depth = 0;
    int64_t cols = 0, rows = 0;
};

// The region of `world`; false, with the null-pointer message queued, where
// copyToBuffer would fail (an empty region is true with no rows).
bool textureRegion(EngineState &s, const PF_EffectWorld *world, TextureRegion &region);

// Rows [r0, r1) of the region's texture (bottom row 0) into `dest`, row r0
// first: host order where the depth uploads natively, else floats. Touches
// no engine state, so it may run on the side worker.
void copyTextureRows(const TextureRegion &region, int64_t r0, int64_t r1, void *dest);

// Where writeTile writes: outBufferLayer when the output is an input, else
// the output; false when there is no such buffer.
bool tileTarget(const EngineState &s, TileTarget &target);

// Frame columns [x0, x1) and rows [y0, y1) from `readback` into the pass's
// target: outBufferLayer when the output is an input, else the output.
void writeTile(EngineState &s, const float *readback, int64_t x0, int64_t x1, int64_t y0, int64_t y1);

// Makes the staging buffer hold `bytes`: 0, or -1 when the allocation failed.
int ensureStaging(EngineState &s, uint64_t bytes);

// The read-back buffer, made once per engine; false (message queued) if it cannot be.
bool ensureReadback(EngineState &s);

// outBufferLayer over the staging memory, a copy of the output's record.
void prepareOutBufferLayer(EngineState &s);
// Copies outBufferLayer's rows into the output.
void commitOutBufferLayer(EngineState &s);

} // namespace qv
