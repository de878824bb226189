// Multipass Shadertoy code through the built plug-in: buffers that step once
// per frame from frame 0, the same pixels however the frames are split,
// ordered or threaded, and the states dropped when the code or a parameter
// changes.
#include "common/render_fixture.h"
#include "translate/identifier_rewrite.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <random>

namespace {

// Buffer A counts its steps in red and holds the last step's frame number
// in green and "Slider 0" in blue; the Image pass shows it.
const char kCounter[] = R"(// @pass Buffer A
// @channel 0 "Buffer A" nearest
void mainImage(out vec4 c, in vec2 p)
{
    vec4 last = texelFetch(iChannel0, ivec2(p), 0);
    c = vec4(last.r + 1.0, float(iFrame), iTime * 0.0 + last.b + 1.0, 1.0);
}
// @pass Image
// @channel 1 "Buffer A" nearest
void mainImage(out vec4 c, in vec2 p)
{
    c = texelFetch(iChannel1, ivec2(p), 0);
}
)";

// A lit pixel that grows by one pixel a step (a dilation of Buffer A by its
// neighbours), through Buffer B, which copies A, and back: the region after
// frame N is the square of side 2N + 1 around (8, 8), drawn by the Image pass.
const char kGrowth[] = R"(// @pass Common
float lit(sampler2D s, ivec2 p) { return texelFetch(s, p, 0).r; }
// @pass Buffer A
// @channel 1 "Buffer B" nearest clamp
void mainImage(out vec4 c, in vec2 p)
{
    ivec2 q = ivec2(p);
    float v = (iFrame == 0 && q == ivec2(8, 8)) ? 1.0 : 0.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            v = max(v, lit(iChannel1, q + ivec2(dx, dy)));
    c = vec4(v, 0.0, 0.0, 1.0);
}
// @pass Buffer B
// @channel 0 "Buffer A" nearest clamp
void mainImage(out vec4 c, in vec2 p) { c = texelFetch(iChannel0, ivec2(p), 0); }
// @pass Image
// @channel 0 "Buffer B" nearest
void mainImage(out vec4 c, in vec2 p) { c = vec4(vec3(lit(iChannel0, ivec2(p))), 1.0); }
)";

class MultipassTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        comp.width = 24, comp.height = 20;
        comp.depth = 32;
        setLanguage(qv::Language::Shadertoy);
    }

    void setShadertoy(std::string code)
    {
        qv::ShadertoyTranslator(code);  /* as the "Language" switch stores it */
        setCode(code);
    }

    qvh::CommandRunner runnerOf(qvh::Instance &i)
    {
        return [&i](PF_Cmd cmd, void *extra, PF_InData &in) { return i.command(cmd, extra, in); };
    }

    // Frames `frames` of instance `i`, rendered on `threads` threads, by frame.
    std::map<long, std::shared_ptr<qvh::World>> renderAll(qvh::Instance &i, const std::vector<long> &frames,
                                                            int threads = 1)
    {
        qvh::SmartFx fx(comp, runnerOf(i));
        std::vector<qvh::FrameTime> times;
        for (long f : frames)
            times.push_back(qvh::frameTime(f, comp.fps));
        std::map<long, std::shared_ptr<qvh::World>> out;
        std::mutex mutex;
        fx.renderFrames(times, threads, [&](std::size_t n, qvh::FrameResult &r) {
            EXPECT_EQ(r.err(), PF_Err_NONE) << frames[n] << " " << r.message;
            std::lock_guard<std::mutex> lock(mutex);
            out[frames[n]] = r.output;
        });
        return out;
    }

    std::array<float, 4> pixel(const qvh::World &w, int x, int y)
    {
        std::array<float, 4> rgba;
        w.read(x, w.height() - 1 - y, rgba.data());  /* y from the bottom, as fragCoord */
        return rgba;
    }

    static bool sameBytes(const qvh::World &a, const qvh::World &b)
    {
        for (A_long y = 0; y < a.height(); ++y)
            if (std::memcmp(a.pixelAddress(0, y), b.pixelAddress(0, y), a.width() * a.bytesPerPixel()) != 0)
                return false;
        return true;
    }

    qvh::Composition comp;
};

std::vector<long> range(long from, long to)
{
    std::vector<long> v;
    for (long f = from; f < to; ++f)
        v.push_back(f);
    return v;
}

TEST_F(MultipassTest, FrameNHoldsStepsZeroToN)
{
    setShadertoy(kCounter);
    for (long f : {0L, 1L, 2L, 7L, 3L}) {  /* in order, then back: 3 steps again from the state at 2 */
        auto out = renderAll(instance(), {f});
        ASSERT_TRUE(out[f]);
        EXPECT_EQ(pixel(*out[f], 5, 5), (std::array<float, 4>{float(f + 1), float(f), float(f + 1), 1.0f})) << f;
    }
}

TEST_F(MultipassTest, FeedbackEvolves)
{
    setShadertoy(kGrowth);
    auto out = renderAll(instance(), {0, 1, 4});
    for (long f : {0L, 1L, 4L}) {
        int lit = 0;
        for (int y = 0; y < comp.height; ++y)
            for (int x = 0; x < comp.width; ++x)
                lit += pixel(*out[f], x, y)[0] == 1.0f;
        /* B lags A by nothing (it runs after A), and A reads B's last step: one pixel a step */
        EXPECT_EQ(lit, (2 * f + 1) * (2 * f + 1)) << f;
        EXPECT_EQ(pixel(*out[f], 8 + int(f), 8)[0], 1.0f) << f;
        EXPECT_EQ(pixel(*out[f], 9 + int(f), 8)[0], 0.0f) << f;
    }
}

// One sequential render, then the same frames in chunks on new instances (a
// farm's machines, each starting with nothing held), backwards, and on four
// threads in a shuffled order: the same bytes.
TEST_F(MultipassTest, ChunksOrdersAndThreadsGiveTheBytesOfOneRender)
{
    setShadertoy(kGrowth);
    std::vector<long> frames = range(0, 10);
    auto reference = renderAll(instance(), frames);
    std::vector<std::map<long, std::shared_ptr<qvh::World>>> others;
    for (std::vector<long> chunk : {range(6, 10), range(3, 6), range(0, 3)}) {
        auto machine = qvh::Instance::create(params());
        machine->setPopup(qv::kLanguageParam, qv::popupValueOf(qv::Language::Shadertoy));
        std::string code = kGrowth;
        qv::ShadertoyTranslator(code);
        machine->setArbitraryText(qv::kCodeParam, code);
        others.push_back(renderAll(*machine, chunk));
    }
    std::vector<long> backwards(frames.rbegin(), frames.rend());
    auto fresh = qvh::Instance::create(params());
    fresh->setPopup(qv::kLanguageParam, qv::popupValueOf(qv::Language::Shadertoy));
    fresh->setArbitraryText(qv::kCodeParam, instance().arbitraryText(qv::kCodeParam));
    others.push_back(renderAll(*fresh, backwards));
    std::vector<long> shuffled = frames;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    others.push_back(renderAll(instance(), shuffled, 4));
    for (const auto &run : others)
        for (const auto &[f, world] : run) {
            ASSERT_TRUE(world && reference[f]) << f;
            EXPECT_TRUE(sameBytes(*world, *reference[f])) << "frame " << f;
        }
}

// The states are a function of the code and the parameters: a changed one
// steps again from frame 0 with the new values.
TEST_F(MultipassTest, AChangedParameterOrCodeStepsAgain)
{
    std::string counter = std::string(kCounter);
    counter.replace(counter.find("iTime * 0.0 + last.b + 1.0"), 26, "last.b + iMouse.x");
    setShadertoy(counter);
    instance().setPoint(qv::kFirstPointParam, 1 << 16, 0);
    renderAll(instance(), {4});
    instance().setPoint(qv::kFirstPointParam, 2 << 16, 0);
    auto out = renderAll(instance(), {5});
    EXPECT_EQ(pixel(*out[5], 0, 0)[2], 12.0f);  /* six steps of 2, none of the state at 4 */
    setShadertoy(std::string(kCounter) + "\n// changed\n");
    out = renderAll(instance(), {5});
    EXPECT_EQ(pixel(*out[5], 0, 0)[0], 6.0f);
}

TEST_F(MultipassTest, ErrorsNameThePass)
{
    openDebugWindow();
    setShadertoy("// @pass Buffer A\nvoid mainImage(out vec4 c, in vec2 p)\n{\n  c = nope;\n}\n"
                 "// @pass Image\nvoid mainImage(out vec4 c, in vec2 p) { c = vec4(1.0); }\n");
    qvh::FrameResult r = render(comp);
    ASSERT_EQ(r.err(), PF_Err_NONE);
    std::vector<std::string> logs = logScripts();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].find("ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\\nBuffer A: "), logs[0].find("ERROR")) << logs[0];
    EXPECT_NE(logs[0].find("Buffer A: 0:3("), std::string::npos) << logs[0];  /* line 3 of the pass */
    setShadertoy("// @pass Image\n// @channel 0 \"Buffer Q\"\n");
    render(comp);
    logs = logScripts();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[1].find("ERROR::SHADER::PASSES\\nImage, line 1: unknown channel source"), std::string::npos) << logs[1];
    setShadertoy("// @pass Buffer A\n\n// @channel 3 \"Layer 0\"\nvoid mainImage(out vec4 c, in vec2 p) { c = vec4(1.0); }\n"
                 "// @pass Image\nvoid mainImage(out vec4 c, in vec2 p) { c = vec4(1.0); }\n");
    render(comp);
    logs = logScripts();
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_NE(logs[2].find("Buffer A, line 2: channel 3 reads a layer; buffer passes read buffers only"), std::string::npos)
        << logs[2];
}

// Single-pass and multipass code alike: a channel reading a layer that is
// not loaded (by its number or by a channel line) and an alpha of 0
// everywhere each get their line; an opaque frame reading a loaded layer
// gets none.
TEST_F(MultipassTest, EmptyFramesSayWhy)
{
    const struct {
        const char *code;
        std::vector<std::string> lines;  // in the one log entry; none: no entry
    } cases[] = {
        {"void mainImage(out vec4 c, in vec2 p) { c = vec4(texture(iChannel2, p).rgb, 0.0); }\n",
         {"Channel 2 reads layer 2, which is not loaded: tick", "alpha is 0 everywhere"}},
        {"// @pass Image\n// @channel 2 \"Layer 7\"\n"
         "void mainImage(out vec4 c, in vec2 p) { c = texture(iChannel2, p) + texture(iChannel4, p); }\n",
         {"Image: channel 2 reads layer 7, which is not loaded", "Image: channel 4 reads layer 4, which is not loaded"}},
        {"// texture(iChannel3, p)\nvoid mainImage(out vec4 c, in vec2 p) { c = vec4(texture(iChannel1, p).rgb, 1.0); }\n",
         {}},
    };
    comp.setLayer(1, qvh::Image(comp.width, comp.height));
    setCheckbox(qv::bankSwitchParam(qv::BankKind::Layer) + 1, true);
    openDebugWindow();
    for (const auto &c : cases) {
        std::size_t before = logScripts().size();
        setShadertoy(c.code);
        qvh::FrameResult r = render(comp);
        ASSERT_EQ(r.err(), PF_Err_NONE) << c.code;
        std::vector<std::string> logs = logScripts();
        logs.erase(logs.begin(), logs.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(logs.size(), c.lines.empty() ? 0u : 1u) << c.code;
        for (const std::string &line : c.lines)
            EXPECT_NE(logs[0].find(line), std::string::npos) << logs[0];
        if (!logs.empty()) {
            EXPECT_EQ(logs[0].find("failure"), std::string::npos) << logs[0];  /* a note, not a failed frame */
        }
    }
}

// A buffer keeps an alpha outside 0 to 1 from one step to the next; the
// frame the Image pass writes still has its alpha within 0 to 1.
TEST_F(MultipassTest, BuffersKeepAnyAlpha)
{
    setShadertoy(R"(// @pass Buffer A
// @channel 0 "Buffer A" nearest
void mainImage(out vec4 c, in vec2 p)
{
    float a = texelFetch(iChannel0, ivec2(p), 0).a;
    c = iFrame == 0 ? vec4(0.0, 0.0, 0.0, p.x < 12.0 ? 2.0 : -1.0) : vec4(a, 0.0, 0.0, a);
}
// @pass Image
// @channel 0 "Buffer A" nearest
void mainImage(out vec4 c, in vec2 p) { c = texelFetch(iChannel0, ivec2(p), 0); }
)");
    auto out = renderAll(instance(), {1});
    ASSERT_TRUE(out[1]);
    EXPECT_EQ(pixel(*out[1], 3, 3), (std::array<float, 4>{2.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(pixel(*out[1], 20, 3), (std::array<float, 4>{-1.0f, 0.0f, 0.0f, 0.0f}));
}

} // namespace
