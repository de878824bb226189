// The default code hands its input back unchanged at every depth with either
// filter: every 16-bit host value, 8-bit values and random floats (colour
// beyond [0, 1] too), over two tile columns, with neighbours that differ
// so that any blend of them shows. So does getColor at uv of any sampler
// whose texture is the frame's size: a layer (one larger than the frame
// too, clipped), a layer with mipmaps, and outLayer left on the input's unit.
#include "common/engine_fixture.h"

#include "engine/sampler_modes.h"

#include <random>

namespace {

const char kDefaultCode[] = "void main(){\noutColor = getColor(uv);\n}";

constexpr int kWidth = 1100, kHeight = 8;  /* past one 1024-pixel tile; 35200 channels */

// Channel i of the input: each 16-bit value 0..32768 at least once, in an
// order that jumps (7919 is prime to 32769); 8-bit and float values at random.
double inputValue(int depth, int i, std::mt19937 &random)
{
    switch (depth) {
    case 8: return static_cast<double>(random() % 256);
    case 16: return static_cast<double>((static_cast<long>(i) * 7919) % 32769);
    default: {
        bool alpha = i % 4 == 0;  /* the write-back keeps alpha within 0 to 1 */
        std::uniform_real_distribution<float> range(alpha ? 0.0f : -0.5f, alpha ? 1.0f : 1.5f);
        return range(random);
    }
    }
}

struct PassThroughCase {
    int depth;
    int32_t filter;
};

const PassThroughCase kCases[] = {
    {8, qv::kFilterLinear}, {8, qv::kFilterNearest},  {16, qv::kFilterLinear},
    {16, qv::kFilterNearest}, {32, qv::kFilterLinear}, {32, qv::kFilterNearest},
};

TEST_F(EngineTest, DefaultCodePassesEveryValueThroughWithEitherFilter)
{
    for (const PassThroughCase &c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.depth << " bits, filter " << c.filter);
        Frame frame(kWidth, kHeight, c.depth);
        frame.ctx.magFilter = frame.ctx.minFilter = c.filter;
        std::mt19937 random(7);
        for (int y = 0, i = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int ch = 0; ch < 4; ++ch, ++i)
                    frame.input.set(x, y, ch, inputValue(c.depth, i, random));
        ASSERT_EQ(render(frame, kDefaultCode), "");
        long differ = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    if (frame.output.get(x, y, ch) != frame.input.get(x, y, ch) && ++differ <= 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << ch << ": "
                                      << frame.output.get(x, y, ch) << " instead of " << frame.input.get(x, y, ch);
        EXPECT_EQ(differ, 0);
    }
}

void fillRandom(HostBuffer &buffer, int depth, unsigned seed)
{
    std::mt19937 random(seed);
    for (int y = 0, i = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            for (int ch = 0; ch < 4; ++ch, ++i)
                buffer.set(x, y, ch, inputValue(depth, i, random));
}

// Channels of the frame's region where `out` differs from `from`.
long differences(const HostBuffer &out, const HostBuffer &from)
{
    long differ = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            for (int ch = 0; ch < 4; ++ch)
                differ += out.get(x, y, ch) != from.get(x, y, ch);
    return differ;
}

struct SamplerCase {
    const char *name;
    const char *code;
    int layerWidth;            // 0: no layer; the source is the input
    uint16_t mipmappedLayers;
};

const SamplerCase kSamplerCases[] = {
    {"outLayer on the input's unit", "void main(){ outColor = getColor(OUTPUT_LAYER_INDEX, uv); }", 0, 0},
    {"layer of the frame's size", "void main(){ outColor = getColor(0, uv); }", kWidth, 0},
    {"layer larger than the frame", "void main(){ outColor = getColor(0, uv); }", kWidth + 9, 0},
    {"layer with mipmaps", "void main(){ outColor = getColor(0, uv); }", kWidth, 1},
};

TEST_F(EngineTest, EverySamplerOfTheFrameSizeReadsItsOwnTexelAtUv)
{
    for (const SamplerCase &c : kSamplerCases)
        for (int depth : {16, 32})
            for (int32_t filter : {qv::kFilterLinear, qv::kFilterNearest}) {
                SCOPED_TRACE(::testing::Message() << c.name << ", " << depth << " bits, filter " << filter);
                Frame frame(kWidth, kHeight, depth);
                HostBuffer layer(c.layerWidth > 0 ? c.layerWidth : 1, kHeight + 3, depth);
                fillRandom(frame.input, depth, 3);
                fillRandom(layer, depth, 5);
                frame.ctx.magFilter = frame.ctx.minFilter = filter;
                frame.ctx.mipmappedLayers = c.mipmappedLayers;
                if (c.layerWidth > 0)
                    frame.ctx.layerWorlds[0] = layer.world();
                ASSERT_EQ(render(frame, c.code), "");
                EXPECT_EQ(differences(frame.output, c.layerWidth > 0 ? layer : frame.input), 0);
            }
}

} // namespace
