// The default code hands its input back unchanged at every depth with either
// filter: every 16-bit host value, 8-bit values and random floats (colour
// beyond [0, 1] too), over two tile columns, with neighbours that differ
// so that any blend of them shows.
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

} // namespace
