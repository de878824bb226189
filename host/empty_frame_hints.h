// Why a Shadertoy frame that rendered may still show nothing: a channel that
// reads a layer that is not loaded, or an alpha of 0 everywhere (the website
// ignores alpha, so pasted code often writes 0). No failure, a word for the
// debug log: each hint is a cause with its numbers, and its text is made
// only when the log is written.
#pragma once

#include "engine/pass_frame.h"
#include "translate/shadertoy_passes.h"

#include <array>
#include <string>
#include <vector>

namespace qv {

enum class EmptyFrameCause { LayerNotLoaded, AlphaZero };

struct EmptyFrameHint {
    EmptyFrameCause cause = EmptyFrameCause::AlphaZero;
    std::string pass;  // the pass's name; "" for single-pass code
    int channel = 0;   // LayerNotLoaded: the channel and the layer it reads
    int layer = 0;
};
using EmptyFrameHints = std::vector<EmptyFrameHint>;

// The layer each channel reads, -1 for none.
using ChannelLayers = std::array<int, kShadertoyChannels>;

// The hints for a frame drawn into ctx's output by a pass (`pass`) whose
// channels read `layers`.
EmptyFrameHints emptyFrameHints(const std::string &pass, const ChannelLayers &layers, const PassFrame &ctx);

// The hints as lines of the debug log, each ending in a line feed.
std::string hintsText(const EmptyFrameHints &hints);

// Whether every pixel's alpha in `world` (the host's layout at `depth`) is 0.
bool alphaZeroEverywhere(const PF_EffectWorld &world, int depth);

} // namespace qv
