/*
 * Keeps a per-thread nesting count of SessionUse guards, so that only a thread's outermost guard
 * takes and later releases the shared hold on the global session, which it takes while holding
 * sessionGate.
 */
#include "engine/engine_globals.h"

namespace qv {

namespace {
thread_local int sessionDepth = 0;  // this thread's nested SessionUse count
} // namespace

EngineGlobals &engineGlobals()
{
    static EngineGlobals globals;
    return globals;
}

SessionUse::SessionUse()
{
    if (sessionDepth == 0) {
        EngineGlobals &g = engineGlobals();
        std::lock_guard<std::mutex> gate(g.sessionGate);
        g.session.lock_shared();
        outer_ = true;
    }
    ++sessionDepth;
    owns_ = true;
}

SessionUse::SessionUse(std::try_to_lock_t)
{
    if (sessionDepth == 0) {
        EngineGlobals &g = engineGlobals();
        std::unique_lock<std::mutex> gate(g.sessionGate, std::try_to_lock);
        // On failure owns_ stays false, so the destructor changes neither the count nor the lock.
        if (!gate.owns_lock() || !g.session.try_lock_shared())
            return;
        outer_ = true;
    }
    ++sessionDepth;
    owns_ = true;
}

SessionUse::~SessionUse()
{
    if (!owns_)
        return;
    --sessionDepth;
    // For nested guards, the outer one goes from depth 0 to 1 and locks, and the inner one from 1
    // to 2 without locking; only the outer one unlocks.
    if (outer_)
        engineGlobals().session.unlock_shared();
}

} // namespace qv
