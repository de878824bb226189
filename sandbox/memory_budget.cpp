#include "sandbox/memory_budget.h"

#include "sandbox/abort_watch.h"
#include "sandbox/runtime_context.h"

#include <cstdlib>

namespace qv {
namespace {

// Once the host said stop, allocations from this size on are refused, which
// ends a C loop that builds a large value ("not enough memory" at once; the
// run still reports the cancel). Smaller ones go through, so the abort's own
// message can still be made.
constexpr std::size_t kRefusedOnceStopped = 1024;

// An allocation this large asks the host every time: its cost is small beside
// filling the block, and a C loop that grows a value by doubling then stops
// at its next step whatever the watchdog's timing.
constexpr std::size_t kAlwaysAskFrom = std::size_t(1) << 20;

// Whether the host asked the watched run to stop. Asked when the watchdog
// raised its flag since the last ask, or for a large allocation.
bool stopAsked(MemoryBudget &budget, std::size_t growth)
{
    RuntimeContext *rc = budget.watched;
    if (!rc)
        return false;
    bool due = budget.askDue.load(std::memory_order_relaxed) && budget.askDue.exchange(false);
    if (due || growth >= kAlwaysAskFrom)
        return hostWantsStop(*rc);
    return rc->aborted;
}

} // namespace

bool MemoryPool::take(std::size_t bytes, bool capped)
{
    if (!capped) {
        used_.fetch_add(bytes, std::memory_order_relaxed);
        return true;
    }
    std::size_t held = used_.load(std::memory_order_relaxed);
    do {
        std::size_t limit = cap();
        if (bytes > limit || held > limit - bytes)
            return false;
    } while (!used_.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return true;
}

MemoryPool &scriptMemoryPool()
{
    static MemoryPool pool(kScriptMemoryCap);
    return pool;
}

void *budgetedAlloc(void *userdata, void *block, std::size_t oldSize, std::size_t newSize)
{
    auto *budget = static_cast<MemoryBudget *>(userdata);
    std::size_t held = block ? oldSize : 0;  /* without a block, oldSize is a type tag */
    if (newSize == 0) {
        std::free(block);
        budget->used -= held;
        budget->pool->give(held);
        return nullptr;
    }
    std::size_t growth = newSize > held ? newSize - held : 0;
    bool capped = budget->cap != kNoMemoryCap;
    if (capped) {
        bool stopped = stopAsked(*budget, growth);
        if (growth > budget->cap || budget->used > budget->cap - growth || (stopped && growth >= kRefusedOnceStopped))
            return nullptr;  /* Lua collects and tries again, then fails with "not enough memory" */
    }
    if (!budget->pool->take(growth, capped))
        return nullptr;
    void *grown = std::realloc(block, newSize);
    if (!grown) {
        budget->pool->give(growth);
        return nullptr;
    }
    budget->used = budget->used - held + newSize;
    budget->pool->give(held > newSize ? held - newSize : 0);
    return grown;
}

} // namespace qv
