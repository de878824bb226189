#include "host/multipass_render.h"

#include "engine/float_frames.h"
#include "engine/sampler_modes.h"
#include "engine/thread_engines.h"
#include "host/feedback_cache.h"
#include "host/pre_render.h"
#include "host/sequence_data.h"
#include "host/shadertoy_wrapping.h"
#include "translate/shadertoy_wrap.h"

#include <cmath>
#include <list>
#include <memory>

namespace qv {
namespace {

// The pixels a pass reads besides the state: float copies of layers and
// flipped channels, kept until the pass is done.
using PassCopies = std::list<FloatFrame>;

// A pass's frame: the render's frame at 32 bits per channel, nothing bound.
PassFrame floatPassFrame(const PassFrame &ctx, const ParamSnapshot *params, double time)
{
    PassFrame f = ctx;
    f.depth = 32;
    f.bytesPerPixel = 16;
    f.params = params;
    f.time = time;
    f.useOutputAsInput = 0;
    f.mipmappedLayers = 0;
    for (int n = 0; n < kBankSize; ++n) {
        f.layerWorlds[n] = nullptr;
        f.layerSamplers[n] = LayerSampler{};
    }
    return f;
}

PF_EffectWorld *keptWorld(PassCopies &copies, FloatFrame frame)
{
    copies.push_back(std::move(frame));
    return copies.back().world();
}

// Channel n as its channel line says: a buffer of the state or a layer of
// the render (at the render's depth), flipped on request, with its own
// filter and wrap.
void bindDeclared(PassFrame &f, int n, const ChannelBinding &c, const FeedbackState &state, const PassFrame &ctx,
                  PassCopies &copies)
{
    const FloatFrame *source = nullptr;
    FloatFrame layer;
    if (c.source == ChannelSource::None) {
        return;  /* nothing bound: the channel reads (0, 0, 0, 1) */
    } else if (c.source == ChannelSource::Buffer) {
        source = &state.buffers[c.index];
    } else if (ctx.layerWorlds[c.index]) {
        layer = floatCopy(*ctx.layerWorlds[c.index], ctx.depth);
        source = &layer;
    }
    if (!source || !source->world())
        return;
    f.layerWorlds[n] = c.vflip ? keptWorld(copies, source->flipped())
                       : source == &layer ? keptWorld(copies, std::move(layer))
                                          : const_cast<FloatFrame *>(source)->world();
    f.layerSamplers[n].own = true;
    f.layerSamplers[n].wrap = c.wrap == ChannelWrap::Repeat ? kWrapRepeat : kWrapClampToEdge;
    f.layerSamplers[n].filter = c.filter == ChannelFilter::Nearest ? kFilterNearest : kFilterLinear;
    if (c.filter == ChannelFilter::Mipmap)
        f.mipmappedLayers = static_cast<uint16_t>(f.mipmappedLayers | (1u << n));
}

// Every channel of a pass. An undeclared channel of the Image pass reads its
// layer as single-pass code does; a buffer pass reads no layer (its steps
// run at other times than the frame's, whose layers the render does not have).
void bindChannels(PassFrame &f, const CodePass &pass, const FeedbackState &state, const PassFrame &ctx,
                  PassCopies &copies)
{
    for (int n = 0; n < kShadertoyChannels; ++n) {
        const ChannelBinding &c = pass.channels[n];
        if (c.declared)
            bindDeclared(f, n, c, state, ctx, copies);
        else if (pass.kind == PassKind::Image && ctx.layerWorlds[n])
            f.layerWorlds[n] = keptWorld(copies, floatCopy(*ctx.layerWorlds[n], ctx.depth));
    }
}

// A layer channel in a buffer pass: its message, or "".
std::string layerInBuffer(const ShadertoyProgram &program)
{
    for (const CodePass &b : program.buffers)
        for (int n = 0; n < kShadertoyChannels; ++n)
            if (b.channels[n].declared && b.channels[n].source == ChannelSource::Layer)
                return passName(b) + ", line " + std::to_string(b.channels[n].line) + ": channel " +
                       std::to_string(n) + " reads a layer; buffer passes read buffers only (read layers in the Image pass)";
    return "";
}

// The engine's message with the pass named after its first line (the kind
// of failure, "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED"), before the
// compiler's lines.
std::string withPassName(std::string log, const std::string &name)
{
    std::size_t firstLine = log.find('\n');
    log.insert(firstLine == std::string::npos ? 0 : firstLine + 1, name + ": ");
    return log;
}

// One pass of `program` into `f`'s output, by the thread's driver engine with
// the wrapping the code needs; its messages begin with the pass's name.
PassReport runPass(const ShadertoyProgram &program, const CodePass &pass, PassFrame &f, ShadertoyMouse mouse)
{
    std::string source = passSource(program, pass);
    f.mipmappedLayers = static_cast<uint16_t>(f.mipmappedLayers | layersSampledWithLevel(source));
    GLSLCore &engine = driverEngine();
    auto run = [&](const std::string &wrapped) { return renderAndTakeErrors(engine, wrapped, &f, true); };
    PassReport report = renderShadertoy(program.nameMacros + source, driverWrappingMemory(), run, mouse);
    if (!report.log.empty() && program.multipass)
        report.log = withPassName(report.log, passName(pass));
    return report;
}

bool passFailed(const PassReport &r) { return r.result != PassResult::Ran || !r.log.empty(); }

// Step k: each buffer pass in order A to D, each reading the others as they
// stand (its own and later ones from step k - 1).
PassReport step(const ShadertoyProgram &program, FeedbackState &state, const PassFrame &ctx,
                const ParamSnapshot &params, double time, FloatFrame &blank, ShadertoyMouse mouse)
{
    for (const CodePass &pass : program.buffers) {
        PassCopies copies;
        FloatFrame next(ctx.width, ctx.height);
        PassFrame f = floatPassFrame(ctx, &params, time);
        f.keepsFloatAlpha = 1;  /* buffers hold any float, as on the website */
        f.inputWorld = blank.world();  /* the size the pass's resolution reads */
        f.outputWorld = next.world();
        bindChannels(f, pass, state, ctx, copies);
        PassReport report = runPass(program, pass, f, mouse);
        if (passFailed(report))
            return report;
        state.buffers[pass.buffer] = std::move(next);
    }
    return PassReport{};
}

// The states' key: what makes the buffers' steps (a sequence data that came
// back from elsewhere may change the mouse of the instance).
std::string stateKey(const std::string &code, const PassFrame &ctx, ShadertoyMouse mouse)
{
    return std::to_string(ctx.fps) + " " + std::to_string(ctx.width) + "x" + std::to_string(ctx.height) + " " +
           std::to_string(static_cast<int>(mouse)) + "\n" + code;
}

std::shared_ptr<FeedbackState> startState(const ShadertoyProgram &program, const std::string &key, int64_t frame,
                                          const PassFrame &ctx, const MultipassHost &host)
{
    std::shared_ptr<const FeedbackState> held = feedbackCache().nearest(host.instance, key, frame, host.paramsAt);
    if (held && held->frame == frame)
        return std::const_pointer_cast<FeedbackState>(held);  /* nothing to step: it stays as it is */
    if (held) {
        feedbackCache().release(held);
        if (held.use_count() == 1)  /* out of the cache and nobody else has it: step it in place */
            return std::const_pointer_cast<FeedbackState>(held);
        return std::make_shared<FeedbackState>(*held);
    }
    auto fresh = std::make_shared<FeedbackState>();
    for (const CodePass &b : program.buffers)
        fresh->buffers[b.buffer] = FloatFrame(ctx.width, ctx.height);  /* transparent black before step 0 */
    return fresh;
}

// The buffers after step `frame`, from the nearest state held; the state
// reached is kept even when a pass failed or the host stopped later on.
PassReport stepTo(const std::string &code, const ShadertoyProgram &program, int64_t frame, const PassFrame &ctx,
                  const MultipassHost &host, std::shared_ptr<const FeedbackState> *out)
{
    std::string key = stateKey(code, ctx, host.mouse);
    std::shared_ptr<FeedbackState> state = startState(program, key, frame, ctx, host);
    FloatFrame blank(ctx.width, ctx.height);
    PassReport report;
    int64_t start = state->frame;
    bool ownedByCache = state->frame == frame;  /* the held state of this very frame */
    while (state->frame < frame && !passFailed(report)) {
        int64_t k = state->frame + 1;
        ParamSnapshot params = host.paramsAt(k);
        report = ctx.stop() ? PassReport{PassResult::Stopped, ""}
                            : step(program, *state, ctx, params, host.timeAt(k), blank, host.mouse);
        if (!passFailed(report)) {
            state->frame = k;
            state->params = params;
        }
    }
    if (state->frame > start || (state->frame >= 0 && !ownedByCache))
        feedbackCache().keep(host.instance, key, state);  /* also a released state no step moved on */
    *out = state;
    return report;
}

// The layer each channel of the Image pass reads: its channel line's, or
// for a channel without one that the code names, the channel's own.
ChannelLayers imageLayers(const ShadertoyProgram &program)
{
    ChannelLayers layers;
    unsigned named = channelsNamed(passSource(program, program.image));
    for (int n = 0; n < kShadertoyChannels; ++n) {
        const ChannelBinding &c = program.image.channels[n];
        if (c.declared)
            layers[n] = c.source == ChannelSource::Layer ? c.index : -1;
        else
            layers[n] = named >> n & 1u ? n : -1;
    }
    return layers;
}

} // namespace

int64_t frameOfTime(double time, double fps)
{
    if (!(fps > 0) || !(time > 0))
        return 0;
    return std::llround(time * fps);
}

const char kPassesError[] = "ERROR::SHADER::PASSES\n";

bool needsMultipass(const ShadertoyProgram &program)
{
    if (program.multipass)
        return true;
    for (const ChannelBinding &c : program.image.channels)
        if (c.declared)
            return true;
    return false;
}

MultipassHost multipassHostOf(PF_InData *in_data, double fps)
{
    MultipassHost host;
    host.instance = in_data->effect_ref;
    host.mouse = shadertoyMouseOf(in_data);
    auto timeValue = [in_data, fps](int64_t step) -> A_long {
        return fps > 0 ? static_cast<A_long>(std::llround(step * double(in_data->time_scale) / fps)) : 0;
    };
    host.timeAt = [in_data, timeValue](int64_t step) {
        return in_data->time_scale ? timeValue(step) / double(in_data->time_scale) : 0.0;
    };
    host.paramsAt = [in_data, timeValue](int64_t step) {
        PF_InData at = *in_data;
        at.current_time = timeValue(step);
        ParamSnapshot snapshot;
        buildParamSnapshot(&at, &snapshot);
        return snapshot;
    };
    return host;
}

PassReport renderMultipass(const std::string &code, const ShadertoyProgram &program, PassFrame &ctx,
                           const MultipassHost &host, EmptyFrameHints *hints)
{
    std::string refused = layerInBuffer(program);
    if (!refused.empty())
        return PassReport{PassResult::Ran, std::string(kPassesError) + refused};
    std::shared_ptr<const FeedbackState> state = std::make_shared<FeedbackState>();
    if (!program.buffers.empty()) {
        PassReport report = stepTo(code, program, frameOfTime(ctx.time, ctx.fps), ctx, host, &state);
        if (passFailed(report))
            return report;
    }
    PassCopies copies;
    FloatFrame image(ctx.width, ctx.height), blank(ctx.width, ctx.height);
    PassFrame f = floatPassFrame(ctx, ctx.params, ctx.time);
    f.inputWorld = blank.world();
    f.outputWorld = image.world();
    bindChannels(f, program.image, *state, ctx, copies);
    PassReport report = runPass(program, program.image, f, host.mouse);
    if (passFailed(report))
        return report;
    if (ctx.outputWorld)
        writeFloatFrame(image, *ctx.outputWorld, ctx.depth);
    if (hints)
        *hints = emptyFrameHints(passName(program.image), imageLayers(program), ctx);
    return report;
}

} // namespace qv
