// The empty-frame hints without a render: which causes a frame gets and the
// alpha test at each depth, over rows with spare bytes.
#include "host/empty_frame_hints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A w x h frame at `depth`, every alpha 0, with spare bytes after each row
// that hold a non-zero alpha pattern the test must not read.
struct Frame {
    Frame(int w, int h, int depth) : bytes(static_cast<size_t>((w * depth / 2 + 16) * h), 0)
    {
        world.width = w, world.height = h;
        world.rowbytes = w * depth / 2 + 16;
        world.data = reinterpret_cast<PF_PixelPtr>(bytes.data());
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < 16; ++i)
                bytes[static_cast<size_t>(y * world.rowbytes + w * depth / 2 + i)] = 0x7F;
    }
    char *pixel(int x, int y, int depth) { return bytes.data() + y * world.rowbytes + x * depth / 2; }
    std::vector<char> bytes;
    PF_EffectWorld world{};
};

TEST(EmptyFrameHints, AlphaZeroEverywhereAtEachDepth)
{
    for (int depth : {8, 16, 32}) {
        Frame f(3, 2, depth);
        EXPECT_TRUE(qv::alphaZeroEverywhere(f.world, depth)) << depth;
        char *last = f.pixel(2, 1, depth);
        if (depth == 8)
            reinterpret_cast<PF_Pixel8 *>(last)->alpha = 1;
        else if (depth == 16)
            reinterpret_cast<PF_Pixel16 *>(last)->alpha = 1;
        else
            reinterpret_cast<PF_PixelFloat *>(last)->alpha = -0.5f;  /* not 0, though nothing shows */
        EXPECT_FALSE(qv::alphaZeroEverywhere(f.world, depth)) << depth;
    }
    Frame nan(1, 1, 32);
    reinterpret_cast<PF_PixelFloat *>(nan.pixel(0, 0, 32))->alpha = std::nanf("");
    EXPECT_TRUE(qv::alphaZeroEverywhere(nan.world, 32));
}

TEST(EmptyFrameHints, LayersNotLoadedAndTransparentFramesEachGetALine)
{
    Frame out(2, 2, 8), loaded(2, 2, 8);
    qv::PassFrame ctx;
    ctx.depth = 8;
    ctx.outputWorld = &out.world;
    ctx.layerWorlds[5] = &loaded.world;
    qv::ChannelLayers layers;
    layers.fill(-1);
    layers[1] = 5, layers[3] = 3, layers[6] = 6;
    qv::EmptyFrameHints hints = qv::emptyFrameHints("Image", layers, ctx);
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(qv::hintsText(hints),
              "Image: channel 3 reads layer 3, which is not loaded: tick \"Load layer 3\" and choose a layer.\n"
              "Image: channel 6 reads layer 6, which is not loaded: tick \"Load layer 6\" and choose a layer.\n"
              "Image: the frame's alpha is 0 everywhere, so it shows nothing. The website ignores alpha; "
              "write fragColor = vec4(color, 1.0) for an opaque frame.\n");
    reinterpret_cast<PF_Pixel8 *>(out.pixel(1, 0, 8))->alpha = 255;
    layers[3] = layers[6] = -1;
    EXPECT_TRUE(qv::emptyFrameHints("", layers, ctx).empty());
}

} // namespace
