// Test-only: a view into one engine's state for tests and benchmarks, which
// call the internal modules on it. Used on the engine's own thread, between
// its operations, as the engine itself is.
#pragma once

#include "engine/engine_state.h"
#include "engine/glsl_core.h"

namespace qv {

class EngineProbe {
public:
    explicit EngineProbe(GLSLCore &engine)
        : state_(engine.internals())
    {
    }

    EngineState &state() { return state_; }
    EngineState *operator->() { return &state_; }

    // Stage timings of every later pass go to `sink` (null: none).
    void setPassTimings(PassTimings *sink) { state_.timings = sink; }

private:
    EngineState &state_;
};

} // namespace qv
