// Test-only: makes the engine's context set-up and its allocations fail on
// purpose, and sizes the hidden windows made afterwards, so tests reach the
// failure paths of context creation, frame set-up and read-back without a
// broken driver. Works through the engine's hooks (engine/engine_hooks.h),
// which the first call here installs; the plug-in itself has none.
#pragma once

#include "engine/engine_hooks.h"

namespace qv {

using EngineFault = EngineStep;

// Faults stay on until cleared; several may be on at once.
void setEngineFault(EngineFault fault, bool on);
bool engineFault(EngineFault fault);
void clearEngineFaults();

// Client-area size of hidden windows created from now on; 0 restores 1024.
void setEngineWindowSize(int width, int height);

} // namespace qv
