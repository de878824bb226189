// The progress of a qvhost render with several frames. On a terminal, a
// progress line: frames finished (written, or failed), elapsed time and an
// estimate of the time left. Where standard error is no terminal (a render
// manager's log) a frame range gets one line per frame instead, once its
// file is in place: its number, its time, the file, how long it rendered and
// how long the write took; or that it failed.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qvh {

class RenderProgress {
public:
    RenderProgress(std::size_t total, bool frameRange);
    ~RenderProgress();  // ends the line
    // `seconds`: the frame's time; `took`: how long it rendered; `wrote`:
    // how long its file took to write and put in place.
    void frameWritten(long number, double seconds, double took, double wrote, const std::string &file);
    void frameFailed(long number, double seconds, double took);
    // Ends the line so that a message can follow on its own.
    void interrupt();

private:
    void advance();

    using Clock = std::chrono::steady_clock;
    std::size_t total_, done_ = 0;
    bool shown_, open_ = false, lines_;
    Clock::time_point start_ = Clock::now();
};

// Frame numbers as a person reads a list of them: "12, 57-58, 90".
std::string frameRanges(std::vector<long> numbers);

} // namespace qvh
