/*
 * Explains why a rendered frame may show nothing: emptyFrameHints collects one hint per Shadertoy
 * channel whose bank layer is not loaded, plus one when the output's alpha is zero at every pixel,
 * and hintsText turns them into one line each, prefixed by the pass name or capitalised when there
 * is none.
 */
#include "host/empty_frame_hints.h"

#include <cctype>

namespace qv {
namespace {

bool pixelAlphaZero(const char *pixel, int depth)
{
    switch (depth) {
    // Any depth besides 8 and 16 is read as float pixels.
    case 8: return reinterpret_cast<const PF_Pixel8 *>(pixel)->alpha == 0;
    case 16: return reinterpret_cast<const PF_Pixel16 *>(pixel)->alpha == 0;
    default: {
        float a = reinterpret_cast<const PF_PixelFloat *>(pixel)->alpha;
        return !(a > 0.0f || a < 0.0f);  /* NaN shows nothing too */
    }
    }
}

std::string hintText(const EmptyFrameHint &h)
{
    if (h.cause == EmptyFrameCause::LayerNotLoaded)
        return "channel " + std::to_string(h.channel) + " reads layer " + std::to_string(h.layer) +
               ", which is not loaded: tick \"Load layer " + std::to_string(h.layer) + "\" and choose a layer.";
    return "the frame's alpha is 0 everywhere, so it shows nothing. The website ignores alpha; "
           "write fragColor = vec4(color, 1.0) for an opaque frame.";
}

// "Image: channel 1 ...", or "Channel 1 ..." without a pass.
std::string withPass(const std::string &pass, std::string text)
{
    if (pass.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    return pass + ": " + text;
}

} // namespace

EmptyFrameHints emptyFrameHints(const std::string &pass, const ChannelLayers &layers, const PassFrame &ctx)
{
    EmptyFrameHints hints;
    for (int n = 0; n < kShadertoyChannels; ++n)
        if (layers[n] >= 0 && layers[n] < kBankSize && !ctx.layerWorlds[layers[n]])
            hints.push_back({EmptyFrameCause::LayerNotLoaded, pass, n, layers[n]});
    if (ctx.outputWorld && alphaZeroEverywhere(*ctx.outputWorld, ctx.depth))
        hints.push_back({EmptyFrameCause::AlphaZero, pass, 0, 0});
    return hints;
}

std::string hintsText(const EmptyFrameHints &hints)
{
    std::string text;
    for (const EmptyFrameHint &h : hints)
        text += withPass(h.pass, hintText(h)) + "\n";
    return text;
}

bool alphaZeroEverywhere(const PF_EffectWorld &world, int depth)
{
    if (!world.data || world.width <= 0 || world.height <= 0)
        return false;  /* no pixels: nothing to say about them */
    const char *rows = reinterpret_cast<const char *>(world.data);
    // Four channels of depth/8 bytes each: depth 8 gives 4 bytes, 16 gives 8 and 32 gives 16.
    int bytesPerPixel = depth / 2;
    for (A_long y = 0; y < world.height; ++y)
        for (A_long x = 0; x < world.width; ++x)
            if (!pixelAlphaZero(rows + static_cast<int64_t>(y) * world.rowbytes + x * bytesPerPixel, depth))
                return false;
    return true;
}

} // namespace qv
