// The feedback buffers of multipass Shadertoy code between frames, per effect
// instance. A state is what Buffers A to D hold after a step (frame k) and is
// a function of the code, the frame rate, the frame size and the parameters
// of steps 0 to k, so any render thread may resume from any state whose key
// still holds. States are immutable once kept: a render copies the one it
// resumes from and steps its own copy, and the cache's lock is held only to
// look up and to keep, never across a pass or a frame.
#pragma once

#include "engine/float_frames.h"
#include "engine/pass_frame.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace qv {

constexpr int kFeedbackBuffers = 4;

struct FeedbackState {
    int64_t frame = -1;                // the last step it holds
    ParamSnapshot params;              // that step's parameters: a changed one ends the state
    std::array<FloatFrame, kFeedbackBuffers> buffers;

    size_t bytes() const;
};

class FeedbackCache {
public:
    // The held state of `instance` under `key` nearest below or at `frame`
    // whose parameters `paramsAt(state's frame)` still gives; null when none.
    template <class ParamsAt>
    std::shared_ptr<const FeedbackState> nearest(const void *instance, const std::string &key, int64_t frame,
                                                 ParamsAt paramsAt);
    void keep(const void *instance, const std::string &key, std::shared_ptr<const FeedbackState> state);
    // No longer holds `state`: a render stepping on from it takes it out, so
    // that when nobody else holds it either, it steps it in place (rendering
    // in order then copies no buffer).
    void release(const std::shared_ptr<const FeedbackState> &state);
    void drop(const void *instance);  // the instance is gone
    size_t bytes();

    static constexpr size_t kStatesPerInstance = 3;
    static constexpr size_t kByteBudget = size_t(1) << 30;  // all instances; the newest state stays whatever it costs

private:
    struct Held {
        const void *instance;
        std::string key;
        std::shared_ptr<const FeedbackState> state;
    };
    std::shared_ptr<const FeedbackState> nearestHeld(const void *instance, const std::string &key, int64_t frame,
                                                     int64_t below);
    void trim();

    std::mutex mutex_;
    std::list<Held> held_;  // newest first
};

// The process's cache (states of every instance, dropped at sequence setdown).
FeedbackCache &feedbackCache();

template <class ParamsAt>
std::shared_ptr<const FeedbackState> FeedbackCache::nearest(const void *instance, const std::string &key,
                                                            int64_t frame, ParamsAt paramsAt)
{
    /* the parameters are read outside the lock: they ask the host */
    for (int64_t below = frame + 1;;) {
        std::shared_ptr<const FeedbackState> s = nearestHeld(instance, key, frame, below);
        if (!s)
            return nullptr;
        ParamSnapshot now = paramsAt(s->frame);
        if (std::memcmp(&now, &s->params, sizeof now) == 0)
            return s;
        below = s->frame;  /* stale: try an older one */
    }
}

} // namespace qv
