// The one way to change the engine from outside: a set of hooks that decide
// whether a set-up step or an allocation is refused, and the hidden windows'
// size. None is installed in the plug-in, where every step is the ordinary
// one; the tests install theirs to reach the failure paths without a broken
// driver.
#pragma once

#include <cstddef>

namespace qv {

// The steps a hook may refuse.
enum class EngineStep : unsigned {
    WindowCreation,         // glfwCreateWindow is asked for an impossible context
    GlLoad,                 // the GL loader finds no function
    FramebufferAttachment,  // the FBO gets no colour attachment
    OutBufferLayerAlloc,    // the engine's outBufferLayer record
    StagingAlloc,           // stagingBuffer growth
    ReadbackAlloc,          // the read-back buffer
};

class EngineHooks {
public:
    virtual ~EngineHooks() = default;
    virtual bool refuses(EngineStep step) const = 0;
    // Client-area size of the hidden windows made from now on; 0 for 1024.
    virtual int windowWidth() const = 0;
    virtual int windowHeight() const = 0;
};

// `hooks` (null: none) decides from now on; it must outlive its installation.
void installEngineHooks(const EngineHooks *hooks);

// ---- the engine's side ----

// malloc (calloc when `zeroed`), or null when the hooks refuse `step`.
void *engineAllocate(EngineStep step, size_t bytes, bool zeroed = false);

// What initContext asks for: the hidden window and how its context is set up.
struct ContextRequest {
    int versionMajor;    // 3; an impossible version stands for a failed window
    int windowWidth;
    int windowHeight;
    bool loaderFinds;    // the GL loader finds the functions
    bool attachColour;   // the FBO gets its colour attachment
};
ContextRequest contextRequest();

} // namespace qv
