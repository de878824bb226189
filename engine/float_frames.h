// Frame-sized float RGBA buffers that outlive a pass: the feedback buffers of
// multipass Shadertoy code, kept in memory between frames (a GL texture
// belongs to one thread's context, a state to every thread), and the float
// copies of layers that the buffer passes and the image pass read. A
// FloatFrame is a host buffer of 32 bits per channel, so a pass reads and
// writes it like any other.
#pragma once

#include "sdk/ae_sdk.h"

#include <cstdint>
#include <vector>

namespace qv {

class FloatFrame {
public:
    FloatFrame() = default;
    FloatFrame(int64_t width, int64_t height);  // transparent black

    // The host record over the pixels; null for an empty frame. Valid until
    // the frame is changed, copied over or destroyed.
    PF_EffectWorld *world();
    const PF_EffectWorld *world() const { return const_cast<FloatFrame *>(this)->world(); }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    size_t bytes() const { return pixels_.size() * sizeof(PF_PixelFloat); }
    bool operator==(const FloatFrame &o) const;

    // The frame upside down, for a channel read with a vertical flip.
    FloatFrame flipped() const;

private:
    std::vector<PF_PixelFloat> pixels_;  // top row first, as the host's
    int64_t width_ = 0, height_ = 0;
    PF_EffectWorld world_{};
};

// `source` (the host's layout at `depth`: 8, 16 or 32) as floats.
FloatFrame floatCopy(const PF_EffectWorld &source, int depth);

// `source` into `dest` at `depth`, as the engine writes a pass's pixels
// (clamped and scaled at 8 and 16 bits); the sizes agree.
void writeFloatFrame(const FloatFrame &source, PF_EffectWorld &dest, int depth);

} // namespace qv
