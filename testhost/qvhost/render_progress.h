// The progress line of a qvhost render with several frames, on a terminal:
// frames done, elapsed time and an estimate of the time left. Where standard
// error is no terminal (a render manager's log) a frame range gets one line
// per frame instead: its number, its time, what became of it.
#pragma once

#include <chrono>
#include <cstddef>

namespace qvh {

class RenderProgress {
public:
    RenderProgress(std::size_t total, bool frameRange);
    ~RenderProgress();  // ends the line
    // `seconds`: the frame's time; `took`: how long it rendered.
    void frameDone(long number, double seconds, double took, bool ok);
    // Ends the line so that a message can follow on its own.
    void interrupt();

private:
    using Clock = std::chrono::steady_clock;
    std::size_t total_, done_ = 0;
    bool shown_, open_ = false, lines_;
    Clock::time_point start_ = Clock::now();
};

} // namespace qvh
