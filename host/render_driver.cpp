// onSmartRender. The request stays the host's: it came as pre-render data with
// its disposal function, so the render reads and fills it and never frees it.
#include "host/render_driver.h"

#include "engine/thread_engines.h"
#include "engine/take_errors.h"
#include "translate/param_names.h"
#include "translate/shadertoy_passes.h"
#include "translate/shadertoy_wrap.h"
#include "base/global_data.h"
#include "host/empty_frame_hints.h"
#include "host/global_setup.h"
#include "host/control_view.h"
#include "host/multipass_render.h"
#include "host/render_engine.h"
#include "host/sequence_data.h"
#include "host/shadertoy_wrapping.h"
#include "base/handle_lock.h"
#include "base/param_indices.h"
#include "base/render_context.h"
#include "base/suite_access.h"
#include "lua/lua_runtime.h"
#include "bridge/debug_log.h"
#include "bridge/script_bridge.h"

#include <cstring>
#include <memory>
#include <optional>

namespace qv {
namespace {

// Input, switched-on layers and output, in that order, stopping at the first
// failure. The output keeps the host's bytes: clearOutput clears it where a
// frame does not write every pixel.
PF_Err checkoutBuffers(PF_InData *in_data, PF_SmartRenderExtra *extra, RenderRequest *request)
{
    PF_SmartRenderCallbacks *cb = extra->cb;
    PF_Err err = cb->checkout_layer_pixels(in_data->effect_ref, kInputLayerParam, &request->inputWorld);
    for (int i = 0; i < kBankSize && !err; ++i)
        if (request->loadLayer[i])
            err = cb->checkout_layer_pixels(in_data->effect_ref, kFirstLayerParam + i, &request->layerWorlds[i]);
    if (!err)
        err = cb->checkout_output(in_data->effect_ref, &request->outputWorld);
    return err;
}

// The output to transparent black.
void clearOutput(PF_EffectWorld *out)
{
    if (out && out->data && out->rowbytes > 0 && out->height > 0)
        std::memset(out->data, 0, static_cast<std::size_t>(out->rowbytes) * static_cast<std::size_t>(out->height));
}

void fillContext(PCData *ctx, PF_InData *in_data, const RenderRequest &request, short bitdepth, SuiteAccess &suites,
                 const GlobalData *global)
{
    ctx->depth = bitdepth;
    ctx->bytesPerPixel = static_cast<int16_t>(bitdepth >> 1);
    ctx->width = request.outputWorld->width;
    ctx->height = request.outputWorld->height;
    ctx->inputWorld = request.inputWorld;
    ctx->outputWorld = request.outputWorld;
    std::memcpy(ctx->layerWorlds, request.layerWorlds, sizeof ctx->layerWorlds);
    ctx->time = request.time;
    ctx->fps = request.fps;
    ctx->wrapU = request.wrapU;
    ctx->wrapV = request.wrapV;
    ctx->magFilter = request.magFilter;
    ctx->minFilter = request.minFilter;
    ctx->debugLog = request.debug ? 1 : 0;
    ctx->suites = &suites;
    ctx->pluginFolder = global ? global->pluginFolder : "";
    ctx->useOutputAsInput = 0;
    ctx->abortCheck = in_data->inter.abort;  /* lets a long Lua run stop when the host cancels */
    ctx->effectRef = in_data->effect_ref;
    ctx->scriptAccess = global ? global->scriptAccessAllowed.load() : 0;
    ctx->renderEngine = hostIsRenderEngine(in_data) ? 1 : 0;
}

// The engine's stop callback: the host's abort callback, remembered once it
// said stop so the render can report the cancel.
struct HostStop {
    const PCData *ctx = nullptr;
    bool asked = false;
};

bool hostWantsStop(void *context)
{
    HostStop &stop = *static_cast<HostStop *>(context);
    if (!stop.asked && stop.ctx->abortCheck) {
        try {
            stop.asked = stop.ctx->abortCheck(stop.ctx->effectRef) != PF_Err_NONE;
        } catch (...) {
            stop.asked = true;  /* a host that cannot answer is not kept waiting on */
        }
    }
    return stop.asked;
}

// The code without a UTF-8 byte-order mark, which editors may put in front.
const char *withoutByteOrderMark(const char *code)
{
    return code && std::strncmp(code, "\xEF\xBB\xBF", 3) == 0 ? code + 3 : code;
}

// Single-pass Shadertoy code: channel n reads layer n where the code names it.
EmptyFrameHints singlePassHints(const std::string &code, const PCData &ctx)
{
    ChannelLayers layers;
    unsigned named = channelsNamed(code);
    for (int n = 0; n < kShadertoyChannels; ++n)
        layers[n] = named >> n & 1u ? n : -1;
    return emptyFrameHints("", layers, ctx);
}

// One pass of the thread's driver engine (Shadertoy code: a second with the
// full wrapping when the first does not compile, shadertoy_wrapping.h; or
// the passes of multipass code, multipass_render.h). `hints`, when given,
// gets what may explain an empty Shadertoy frame.
PassReport renderGlsl(PF_InData *in_data, const RenderRequest &request, PCData *ctx, EmptyFrameHints *hints)
{
    std::string code = withoutByteOrderMark(request.code.c_str());  /* the code ends at its first NUL */
    GLSLCore &engine = driverEngine();
    std::string macros = paramNameMacros(code, annotationDialectOf(request.language));  /* the members' names */
    if (request.language != Language::Shadertoy)
        return renderAndTakeErrors(engine, macros + code, ctx, true);
    PassParse parse = parseShadertoyPasses(code);
    if (!parse.ok)
        return PassReport{PassResult::Ran, kPassesError + parse.error};
    parse.program.nameMacros = macros;
    if (needsMultipass(parse.program))
        return renderMultipass(code, parse.program, *ctx, multipassHostOf(in_data, request.fps), hints);
    ctx->mipmappedLayers = static_cast<uint16_t>(layersSampledWithLevel(code));
    PassReport report = renderShadertoy(macros + code, driverWrappingMemory(), [&](const std::string &source) {
        return renderAndTakeErrors(engine, source, ctx, true);
    }, shadertoyMouseOf(in_data));
    if (hints && report.result == PassResult::Ran && report.log.empty())
        *hints = singlePassHints(code, *ctx);
    return report;
}

// What the user's code left: its message, whether it failed, and whether
// it wrote every pixel of the output.
struct CodeOutcome {
    std::optional<std::string> message;
    bool failed = false;
    bool wroteAll = false;
};

// A GL pass that ran its course without a failure wrote each pixel of the
// output (its tiles cover the frame) at the depths it converts to.
bool wroteEveryPixel(const PassReport &report, const CodeOutcome &outcome, const PCData &ctx)
{
    bool knownDepth = ctx.depth == 8 || ctx.depth == 16 || ctx.depth == 32;
    return report.result == PassResult::Ran && !outcome.failed && knownDepth;
}

// The GLSL or Shadertoy code into ctx's output: the host's cancel code when
// the host stopped the pass (its pixels are partial). A pass queues only
// failures, so any message is one.
PF_Err runGlsl(PF_InData *in_data, const RenderRequest &request, PCData *ctx, CodeOutcome &outcome)
{
    EmptyFrameHints hints;
    PassReport report = renderGlsl(in_data, request, ctx, request.debug ? &hints : nullptr);
    if (!report.log.empty())
        outcome.message = std::move(report.log);
    outcome.failed = outcome.message || (report.result != PassResult::Ran && report.result != PassResult::Stopped);
    outcome.wroteAll = wroteEveryPixel(report, outcome, *ctx);
    if (!hints.empty())
        outcome.message = outcome.message.value_or("") + hintsText(hints);  /* a word for the log, no failure */
    return report.result == PassResult::Stopped ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

// The code's message where someone can read it: the render log when the host
// is a render engine (a failure fails the frame), else the debug window when
// "Debug" is on and the window was opened, as an entry of the failure kind
// when the code failed (a failure without a message still gets its entry).
PF_Err reportOutcome(const CommandArgs &a, const RenderRequest &request, const PCData &ctx, const GlobalData *global,
                     const CodeOutcome &outcome, PF_Err err)
{
    if (ctx.renderEngine)
        return outcome.failed && !err ? failFrame(a.out_data, outcome.message.value_or("")) : err;
    if (request.debug && (outcome.message || outcome.failed) && global && global->debugWindowOpened) {
        LogEntry kind = outcome.failed ? LogEntry::Failure : LogEntry::Note;
        PF_Err logErr = RunScript(a.suites, debugLogAddScript(outcome.message.value_or("the code failed"), kind));
        if (!err)
            err = logErr;  /* a cancelled run stays cancelled */
    }
    return err;
}

} // namespace

PF_Err onSmartRender(const CommandArgs &a)
{
    PF_SmartRenderExtra *extra = static_cast<PF_SmartRenderExtra *>(a.extra);
    std::shared_lock<std::shared_mutex> setdownWaits(globalDataMutex());  /* held past the unlock below */
    HandleLock globalLock(a.in_data, a.in_data->global_data);  /* for the whole render */
    const GlobalData *global = globalLock.as<GlobalData>();
    RenderRequest *request = static_cast<RenderRequest *>(extra->input->pre_render_data);
    if (!request)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;  /* no pre-render data: nothing says what to run */
    std::unique_ptr<LuaRuntime> runtime = LuaRuntime::create();
    if (!runtime)
        return PF_Err_OUT_OF_MEMORY;
    runtime->registerHostFunctions();
    PCData *ctx = runtime->context();
    ctx->params = &request->params;
    PF_Err err = checkoutBuffers(a.in_data, extra, request);
    if (err || !request->outputWorld)
        return err;
    fillContext(ctx, a.in_data, *request, extra->input->bitdepth, a.suites, global);
    HostStop stop{ctx};
    ctx->stop = StopCheck{hostWantsStop, &stop};  /* GL passes stop between pieces when the host cancels */

    CodeOutcome outcome;
    switch (request->language) {
    case Language::Glsl:
    case Language::Shadertoy:
        err = runGlsl(a.in_data, *request, ctx, outcome);
        if (!outcome.wroteAll)
            clearOutput(request->outputWorld);  /* after the pass: a whole frame drawn needs no clear */
        break;
    case Language::Lua:
        clearOutput(request->outputWorld);  /* the script may set only some pixels, or read the output */
        err = runtime->run(withoutByteOrderMark(request->code.c_str()));
        outcome.message = runtime->takeMessage();
        outcome.failed = runtime->failed();
        break;
    default: clearOutput(request->outputWorld); break;  /* no language: a cleared frame */
    }
    if (stop.asked && !err)
        err = PF_Interrupt_CANCEL;  /* a Lua run's GL pass the host stopped */
    err = reportOutcome(a, *request, *ctx, global, outcome, err);
    runtime->close();
    return err;
}

} // namespace qv
