// The allocator of every render's Lua state. All states of the process draw
// on one pool, so N render threads together hold no more than one cap. The
// cap applies to a state while the user's script runs; the host's own steps
// around it (registration, the message, closing) are never refused, so an
// allocation there never fails into Lua's panic handler, but what they hold
// counts against the pool all the same.
#pragma once

#include <atomic>
#include <cstddef>

namespace qv {

struct RuntimeContext;

// Far above what scripts need (a table with a number for every channel of a
// 4K frame fits), far below what takes a host down: for all scripts of the
// process together.
constexpr std::size_t kScriptMemoryCap = std::size_t(1) << 30;
constexpr std::size_t kNoMemoryCap = ~std::size_t(0);

// Bytes held by the Lua states of the process, counted atomically.
class MemoryPool {
public:
    explicit MemoryPool(std::size_t cap) : cap_(cap) {}

    // Counts `bytes` more; refused (false, nothing counted) when `capped` and
    // the pool would then hold more than its cap.
    bool take(std::size_t bytes, bool capped);
    void give(std::size_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

    std::size_t used() const { return used_.load(std::memory_order_relaxed); }
    std::size_t cap() const { return cap_.load(std::memory_order_relaxed); }
    void setCap(std::size_t cap) { cap_.store(cap, std::memory_order_relaxed); }

private:
    std::atomic<std::size_t> used_{0};
    std::atomic<std::size_t> cap_;
};

// The pool of every render's state: kScriptMemoryCap.
MemoryPool &scriptMemoryPool();

// One state's allocator data (the lua_Alloc userdata): it must outlive the state.
struct MemoryBudget {
    MemoryPool *pool = &scriptMemoryPool();
    std::size_t used = 0;             // what this state holds
    std::size_t cap = kNoMemoryCap;   // this state's own ceiling; kNoMemoryCap: not capped, never refused
    // While a run is watched (abort_watch.h): the run's context, and a flag
    // the watchdog raises every few milliseconds so that an allocation asks
    // the host whether to stop (C loops that build large values run where no
    // hook fires). Once the host said stop, large allocations are refused.
    RuntimeContext *watched = nullptr;
    std::atomic<bool> askDue{false};
};

// A lua_Alloc whose userdata is a MemoryBudget.
void *budgetedAlloc(void *budget, void *block, std::size_t oldSize, std::size_t newSize);

} // namespace qv
