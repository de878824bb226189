/*
 * Turns engine steps into forced failures and sets the hidden windows' size through a single
 * FaultHooks object, which hooks() creates and registers with installEngineHooks the first time
 * any function here runs. The faults live as one bit per EngineStep in an atomic mask, so several
 * can be on together and the engine can read them from any thread while tests flip them.
 */
#include "common/engine_faults.h"

#include <atomic>

namespace qv {

namespace {

// The faults and the window size, read by the engine on any thread.
class FaultHooks : public EngineHooks {
public:
    bool refuses(EngineStep step) const override { return (active & bit(step)) != 0; }
    int windowWidth() const override { return width; }
    int windowHeight() const override { return height; }

    // Step n maps to bit n; step 2, for instance, gives 0x4.
    static unsigned bit(EngineStep step) { return 1u << static_cast<unsigned>(step); }

    std::atomic<unsigned> active{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
};

FaultHooks &hooks()
{
    static FaultHooks installed;
    // A function-local static is initialised only once, so registration happens on the first call
    // and never again.
    static bool once = (installEngineHooks(&installed), true);
    (void)once;
    return installed;
}

} // namespace

void setEngineFault(EngineFault fault, bool on)
{
    if (on)
        hooks().active |= FaultHooks::bit(fault);
    else
        hooks().active &= ~FaultHooks::bit(fault);
}

bool engineFault(EngineFault fault)
{
    return hooks().refuses(fault);
}

void clearEngineFaults()
{
    // Storing zero turns off every fault at once.
    hooks().active = 0;
}

void setEngineWindowSize(int width, int height)
{
    hooks().width = width;
    hooks().height = height;
}

} // namespace qv
