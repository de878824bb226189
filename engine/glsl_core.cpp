// The public operations: each holds the session (engine_globals.h), which only
// the global setdown waits for, and hands the engine's state to the internal
// modules. Nothing here is shared with another thread's engines.
#include "engine/glsl_core.h"

#include "engine/engine_globals.h"
#include "engine/engine_hooks.h"
#include "engine/engine_lifecycle.h"
#include "engine/engine_messages.h"
#include "engine/engine_state.h"
#include "engine/gl_context.h"
#include "engine/render_pass.h"
#include "engine/thread_engines.h"
#include "embedded/kVertexShaderText.h"

#include <cstdlib>

namespace qv {

GLSLCore::GLSLCore()
    : state(new EngineState)
{
    SessionUse use;
    EngineState &s = *state;
    s.vertexSource.assign(kVertexShaderText, kVertexShaderText_size);
    ensureGlfw();
    initContext(s);
    releaseCurrent();
    s.outBufferLayer = static_cast<PF_EffectWorld *>(
        engineAllocate(EngineStep::OutBufferLayerAlloc, sizeof(PF_EffectWorld), true));
    if (!s.outBufferLayer)
        queueError(s, msg::kOutBufferLayerMissing);
}

GLSLCore::~GLSLCore()
{
    SessionUse use;
    EngineState &s = *state;
    releaseContext(s);
    std::free(s.stagingBuffer);
    std::free(s.readbackBuffer);
    std::free(s.outBufferLayer);
    s.stagingBuffer = s.readbackBuffer = nullptr;
    s.outBufferLayer = nullptr;
    s.stagingCapacity = 0;
}

PassResult GLSLCore::render(const std::string &code, PassFrame *ctx, bool wrap)
{
    SessionUse use;
    endOrphanedEngines();
    return runPass(*state, code, ctx, wrap);
}

bool GLSLCore::hasError()
{
    return !state->errorQueue.empty();
}

std::string GLSLCore::popError()
{
    if (state->errorQueue.empty())
        return std::string();
    std::string message = std::move(state->errorQueue.front());
    state->errorQueue.pop_front();
    return message;
}

} // namespace qv
