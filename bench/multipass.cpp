// Multipass Shadertoy code with feedback at 1920 x 1080, 32 bits: a
// sequential render (each frame one step from the state of the frame
// before) against the same passes run once per frame from nothing held (a
// new instance each frame, frame 0: one step, no state to find or keep),
// and a random frame N from nothing held (N + 1 steps). Needs a display:
// run it through scripts/with-display.sh.
#include "bench/loaded_effect.h"
#include "base/language.h"
#include "base/param_indices.h"
#include "testhost/images/composition.h"
#include "testhost/effect/instance.h"
#include "testhost/effect/smartfx.h"
#include "translate/identifier_rewrite.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A blur that feeds back through two buffers, as a smoke or glow shader does.
const char kFeedback[] = R"(// @pass Buffer A
// @channel 0 "Buffer A" linear clamp
void mainImage(out vec4 c, in vec2 p)
{
    vec2 uv = p / iResolution.xy, d = 1.0 / iResolution.xy;
    vec4 s = texture(iChannel0, uv + vec2(d.x, 0.0)) + texture(iChannel0, uv - vec2(d.x, 0.0))
           + texture(iChannel0, uv + vec2(0.0, d.y)) + texture(iChannel0, uv - vec2(0.0, d.y));
    float spot = smoothstep(0.05, 0.0, length(uv - 0.5 - 0.3 * vec2(cos(iTime), sin(iTime))));
    c = vec4(0.99 * s.rgb / 4.0 + spot, 1.0);
}
// @pass Buffer B
// @channel 0 "Buffer A" linear clamp
// @channel 1 "Buffer B" linear clamp
void mainImage(out vec4 c, in vec2 p)
{
    vec2 uv = p / iResolution.xy;
    c = mix(texture(iChannel1, uv), texture(iChannel0, uv), 0.1);
}
// @pass Image
// @channel 0 "Buffer B" linear clamp
void mainImage(out vec4 c, in vec2 p) { c = vec4(texture(iChannel0, p / iResolution.xy).rgb, 1.0); }
)";

struct Setup {
    LoadedEffect loaded;
    qvh::Composition comp;

    Setup()
    {
        comp.width = 1920, comp.height = 1080, comp.depth = 32;
    }

    std::unique_ptr<qvh::Instance> instance()
    {
        auto i = qvh::Instance::create(*loaded.params);
        std::string code = kFeedback;
        qv::ShadertoyTranslator(code);
        i->setPopup(qv::kLanguageParam, qv::popupValueOf(qv::Language::Shadertoy));
        i->setArbitraryText(qv::kCodeParam, code);
        return i;
    }

    qvh::FrameResult render(qvh::Instance &i, long frame)
    {
        qvh::SmartFx fx(comp, [&i](PF_Cmd cmd, void *extra, PF_InData &in) { return i.command(cmd, extra, in); });
        return fx.renderFrame(qvh::frameTime(frame, comp.fps));
    }
};

// Frame after frame of one instance: one step each.
void BM_FeedbackSequential(benchmark::State &state)
{
    Setup setup;
    auto instance = setup.instance();
    long frame = 0;
    setup.render(*instance, frame++);  /* the programs are compiled once */
    for (auto _ : state)
        if (setup.render(*instance, frame++).err())
            state.SkipWithError("render failed");
}
BENCHMARK(BM_FeedbackSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// Times frame `frame` of a new instance each iteration: nothing held to step
// from, so frame N costs N + 1 steps. The programs are compiled beforehand.
void renderFromNothing(benchmark::State &state, long frame)
{
    Setup setup;
    auto warm = setup.instance();
    setup.render(*warm, 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto instance = setup.instance();
        state.ResumeTiming();
        if (setup.render(*instance, frame).err())
            state.SkipWithError("render failed");
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
}

// The same passes once a frame with nothing to step from: frame 0 of a new instance.
void BM_SamePassesNoStepping(benchmark::State &state)
{
    renderFromNothing(state, 0);
}
BENCHMARK(BM_SamePassesNoStepping)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// Frame N with nothing held: N + 1 steps.
void BM_RandomFrame(benchmark::State &state)
{
    renderFromNothing(state, static_cast<long>(state.range(0)));
}
BENCHMARK(BM_RandomFrame)->Arg(0)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
