/*
 * Applies whatever hooks are installed at the moment of each call: every engine-side entry loads
 * the hook pointer afresh, so a newly installed set decides the next allocation or context set-up,
 * and with none installed each step is the ordinary one.
 */
#include "engine/engine_hooks.h"

#include "engine/engine_globals.h"

#include <cstdlib>

namespace qv {

namespace {

constexpr int kWindowSize = 1024;  // the hidden window is 1024 x 1024

bool refused(EngineStep step)
{
    const EngineHooks *hooks = engineGlobals().hooks.load();
    return hooks && hooks->refuses(step);
}

int sizeOr(int asked)
{
    // A zero or negative answer falls back to the default, e.g. a hook returning 0 gives a 1024 x
    // 1024 window.
    return asked > 0 ? asked : kWindowSize;
}

} // namespace

void installEngineHooks(const EngineHooks *hooks)
{
    engineGlobals().hooks = hooks;
}

void *engineAllocate(EngineStep step, size_t bytes, bool zeroed)
{
    if (refused(step))
        return nullptr;
    return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
}

ContextRequest contextRequest()
{
    const EngineHooks *hooks = engineGlobals().hooks.load();
    ContextRequest r;
    r.versionMajor = refused(EngineStep::WindowCreation) ? 99 : 3;
    r.windowWidth = sizeOr(hooks ? hooks->windowWidth() : 0);
    r.windowHeight = sizeOr(hooks ? hooks->windowHeight() : 0);
    r.loaderFinds = !refused(EngineStep::GlLoad);
    r.attachColour = !refused(EngineStep::FramebufferAttachment);
    return r;
}

} // namespace qv
