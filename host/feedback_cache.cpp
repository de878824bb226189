/*
 * Holds FeedbackCache's states under one mutex in a list ordered newest first. keep replaces the
 * instance's states of another key or of the same frame, then trims. nearestHeld finds the closest
 * state at or below a frame, which the header's nearest loop calls again with a lower bound when a
 * state's parameters no longer match. release and drop remove entries by pointer or by instance.
 */
#include "host/feedback_cache.h"

#include <iterator>

namespace qv {

size_t FeedbackState::bytes() const
{
    size_t n = sizeof *this;
    for (const FloatFrame &b : buffers)
        n += b.bytes();
    return n;
}

std::shared_ptr<const FeedbackState> FeedbackCache::nearestHeld(const void *instance, const std::string &key,
                                                                int64_t frame, int64_t below)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<const FeedbackState> best;
    // Example: held frames 2, 5 and 9, with frame 9 and below 9, give frame 5; below lets the
    // caller skip a stale state.
    for (const Held &h : held_)
        if (h.instance == instance && h.key == key && h.state->frame <= frame && h.state->frame < below &&
            (!best || h.state->frame > best->frame))
            best = h.state;
    return best;
}

void FeedbackCache::keep(const void *instance, const std::string &key, std::shared_ptr<const FeedbackState> state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = held_.begin(); it != held_.end();) {  /* another key of the instance is stale: code or size changed */
        // Only this instance is touched: its entries of any other key go, as does one of this key
        // at the new state's frame, so one state is held per frame.
        bool same = it->instance == instance && (it->key != key || it->state->frame == state->frame);
        it = same ? held_.erase(it) : std::next(it);
    }
    held_.push_front(Held{instance, key, std::move(state)});
    trim();
}

// At most kStatesPerInstance per instance, and the budget over all, the
// oldest dropped first.
void FeedbackCache::trim()
{
    size_t total = 0;
    for (auto it = held_.begin(); it != held_.end();) {
        size_t newer = 0;
        for (auto j = held_.begin(); j != it; ++j)
            newer += j->instance == it->instance;
        // With kStatesPerInstance 3, an instance's fourth entry from the front has three newer
        // ones and is erased.
        if (newer >= kStatesPerInstance) {
            it = held_.erase(it);
        } else {
            total += it->state->bytes();
            ++it;
        }
    }
    // The size check keeps the newest entry even when it alone exceeds the budget; total counts
    // only entries that survived the per-instance cut.
    while (total > kByteBudget && held_.size() > 1) {
        total -= held_.back().state->bytes();
        held_.pop_back();
    }
}

void FeedbackCache::release(const std::shared_ptr<const FeedbackState> &state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Matches by pointer, not by content.
    held_.remove_if([&state](const Held &h) { return h.state == state; });
}

void FeedbackCache::drop(const void *instance)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_.remove_if([instance](const Held &h) { return h.instance == instance; });
}

size_t FeedbackCache::bytes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t total = 0;
    for (const Held &h : held_)
        total += h.state->bytes();
    return total;
}

FeedbackCache &feedbackCache()
{
    static FeedbackCache *cache = new FeedbackCache;  /* never destroyed: renders may end after static teardown */
    return *cache;
}

} // namespace qv
