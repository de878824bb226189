// Pixels that must not change when the pass's internals do: shaders over the
// input, layers of other sizes, the output read back as an input, NaN and
// values above 1, at every depth, through a full-size framebuffer and a small
// one (many tiles). Each case's output bytes hash to the figure recorded from
// the engine before its upload, cache and read-back paths were reworked.
// Deliberate changes since: "extremes" at 32 bits, whose NaN now reaches
// the host as 0; every case that samples at 16 bits (the texture keeps
// v / 32768 exactly), and those reading getColor at uv at 32 bits (the
// pixel's own texel, unblended). QV_GOLDEN_PRINT=1 prints the hashes instead of checking them.
#include "common/engine_fixture.h"

#include "translate/shadertoy_wrap.h"
#include "common/test_paths.h"

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>

namespace {

uint64_t fnv1a(const std::vector<uint8_t> &bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// A pattern that reaches every channel value at 8 bits and spreads over the range at 16 and 32.
void fillPattern(HostBuffer &buffer, int depth, int seed)
{
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned v = (x * 131u + y * 71u + c * 37u + seed * 19u) * 2654435761u >> 16;
                double value = depth == 8 ? v % 256 : depth == 16 ? v % 32769 : (v % 4001) / 2000.0 - 0.5;
                buffer.set(x, y, c, value);
            }
}

std::string readExample(const char *name)
{
    std::ifstream in(sourcePath("examples/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct GoldenCase {
    const char *name;
    std::string code;
    bool outputAsInput;
    bool layers;
};

std::vector<GoldenCase> goldenCases()
{
    std::string gradient = readExample("gradient.shadertoy.glsl");
    qv::wrapShadertoyCode(gradient);
    return {
        {"input", "void main(){ outColor = getColor(uv); }", false, false},
        {"ripple", readExample("ripple.glsl"), false, false},
        {"gradient", gradient, false, false},
        {"layers", "void main(){ outColor = 0.5 * getColor(0, uv) + 0.25 * getColor(1, uv * 1.5)"
                   " + 0.25 * getColor(2, uv) + vec4(layerResolution[0] / 1000.0, 0.0, 0.0); }", false, true},
        {"feedback", "void main(){ outColor = getColor(OUTPUT_LAYER_INDEX, vec2(1.0) - uv).gbra"
                     " + 0.1 * getColor(uv); }", true, false},
        {"extremes", "void main(){ float n = sqrt(uv.x - 2.0); float inf = 1.0 / (uv.y - uv.y);"
                     " outColor = uv.x < 0.3 ? vec4(n, 3.5, -inf, n)"
                     " : uv.x < 0.6 ? vec4(inf, -2.0, 1.5 * uv.y, 2.0) : vec4(getColor(uv).rgb * 4.0, -1.0); }",
         false, false},
    };
}

class GoldenTest : public EngineTest, public ::testing::WithParamInterface<int> {};

uint64_t renderCase(qv::GLSLCore &engine, const GoldenCase &c, int depth)
{
    Frame frame(301, 203, depth, 12);
    fillPattern(frame.input, depth, 1);
    fillPattern(frame.output, depth, 2);
    HostBuffer big(420, 250, depth), small(57, 33, depth), same(301, 203, depth);
    fillPattern(big, depth, 3);
    fillPattern(small, depth, 4);
    fillPattern(same, depth, 5);
    if (c.layers) {
        frame.ctx.layerWorlds[0] = big.world();
        frame.ctx.layerWorlds[1] = small.world();
        frame.ctx.layerWorlds[2] = same.world();
    }
    frame.ctx.useOutputAsInput = c.outputAsInput;
    frame.ctx.time = 1.25;
    frame.params.sliders[0] = 0.5;
    EXPECT_EQ(engine.render(c.code, &frame.ctx, true), qv::PassResult::Ran);
    EXPECT_EQ(drain(engine), "") << c.name;
    return fnv1a(frame.output.bytes());
}

// Recorded per depth, in the order of goldenCases(): through the 1024 x 1024
// framebuffer, then the 64 x 48 one (filtering across tile edges differs in low bits).
const std::map<int, std::vector<std::pair<uint64_t, uint64_t>>> kGolden = {
    {8, {{0x4142bc08bcebb4a5ull, 0x4142bc08bcebb4a5ull},
          {0x67547cfffd179ac2ull, 0xe086aabef6ea2394ull},
          {0x9fe2028152cf96d9ull, 0x9fe2028152cf96d9ull},
          {0xe77c103271077d6eull, 0xe77c103271077d6eull},
          {0xc8d8d51f58ee27ecull, 0xc8d8d51f58ee27ecull},
          {0xd71d14819bd00ff0ull, 0xd71d14819bd00ff0ull}}},
    {16, {{0x72a15917aa685e7bull, 0x72a15917aa685e7bull},
          {0x6d67ca584fb0a056ull, 0xb7fa63b0defe71caull},
          {0x263085533fe9bd20ull, 0x263085533fe9bd20ull},
          {0x0087d775f00bc34cull, 0x0a6721c2eae1e76aull},
          {0x2e986124798c8d81ull, 0xfb6f4bbd5d977d1dull},
          {0x45382208521cb856ull, 0x45382208521cb856ull}}},
    {32, {{0x468dac23109949baull, 0x468dac23109949baull},
          {0xf7965559f7992d8bull, 0xf1c60da642594e28ull},
          {0xbd3233c6a2d39845ull, 0x7a48085db57e463bull},
          {0x81df7ff5f9703c72ull, 0x83517b3b6ad452a6ull},
          {0x18173f68213ac42dull, 0xc965bc30647a0ff4ull},
          {0x9a950a041f1a29dbull, 0x5234d2acd1f9c1c8ull}}},
};

TEST_P(GoldenTest, OutputBytesMatchTheRecordedHashes)
{
    int depth = GetParam();
    qv::setEngineWindowSize(64, 48);
    qv::GLSLCore small;
    qv::setEngineWindowSize(0, 0);
    std::vector<GoldenCase> cases = goldenCases();
    bool print = std::getenv("QV_GOLDEN_PRINT") != nullptr;
    for (size_t i = 0; i < cases.size(); ++i) {
        uint64_t full = renderCase(engine(), cases[i], depth);
        uint64_t tiled = renderCase(small, cases[i], depth);
        if (print) {
            std::printf("depth %d %-9s 0x%016llxull 0x%016llxull\n", depth, cases[i].name,
                        static_cast<unsigned long long>(full), static_cast<unsigned long long>(tiled));
            continue;
        }
        ASSERT_LT(i, kGolden.at(depth).size());
        EXPECT_EQ(full, kGolden.at(depth)[i].first) << cases[i].name << " at " << depth << " bits";
        EXPECT_EQ(tiled, kGolden.at(depth)[i].second) << cases[i].name << " at " << depth << " bits, 64 x 48 tiles";
    }
    if (print)
        return;
    /* again in reverse on the same engines: textures kept from other cases, units
       that held a layer and now hold none, must not show through */
    for (size_t i = cases.size(); i-- > 0;) {
        EXPECT_EQ(renderCase(engine(), cases[i], depth), kGolden.at(depth)[i].first) << cases[i].name << " again";
        EXPECT_EQ(renderCase(small, cases[i], depth), kGolden.at(depth)[i].second) << cases[i].name << " again";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, GoldenTest, ::testing::Values(8, 16, 32));

// A layer's texture stays in its unit between passes: a pass that loads no
// layer there must still read what a fresh engine reads.
TEST_F(EngineTest, AUnitLeftEmptyReadsAsInAFreshEngine)
{
    GoldenCase withLayers = goldenCases()[3];
    ASSERT_TRUE(withLayers.layers);
    GoldenCase without = withLayers;
    without.layers = false;
    for (int depth : {8, 32}) {
        qv::GLSLCore fresh;
        uint64_t expected = renderCase(fresh, without, depth);
        EXPECT_NE(renderCase(engine(), withLayers, depth), expected);
        EXPECT_EQ(renderCase(engine(), without, depth), expected) << depth << " bits";
    }
}

} // namespace
