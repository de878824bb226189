// Internal: GL contexts made through EGL without any window system, for
// machines with no display (render-farm nodes). Linux only; elsewhere nothing
// is available and the engine uses its windows alone. Starting, stopping and
// creating run under the engine's windows lock (engine_globals.h); the rest
// is EGL's own thread-safe calls on the calling thread's contexts.
#pragma once

#include <glad/gl.h>

namespace qv {

// Opens Mesa's surfaceless display, or the first EGL device: false when
// neither can make a desktop GL context.
bool headlessStart();
void headlessStop();  // every context made since the start goes with it

// A GL `versionMajor`.3 core context with no surface (drawing goes to FBOs),
// or null.
void *headlessCreate(int versionMajor);
void headlessDestroy(void *context);

// Makes `context` current on this thread; null leaves none current.
void headlessMakeCurrent(void *context);
void *headlessCurrent();

GLADapiproc headlessProc(const char *name);

} // namespace qv
