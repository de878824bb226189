/*
 * Counts finished frames against the total and reports them on standard error in one of two ways:
 * on a terminal, one progress line redrawn after a carriage return; for a frame range whose
 * standard error is no terminal, one log line per frame. frameWritten and frameFailed both count
 * the frame and call advance, which redraws the line and leaves it open. interrupt ends an open
 * line so that another message starts on its own, and the destructor does the same. frameRanges
 * turns a list of frame numbers into text for messages.
 */
#include "testhost/qvhost/render_progress.h"

#include "testhost/os/os.h"
#include "testhost/os/terminal_text.h"

#include <algorithm>
#include <cstdio>

namespace qvh {
namespace {

// Rounds to the nearest second: 75.4 gives "1:15", and 3725 gives "1:02:05".
std::string clock(double seconds)
{
    long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

} // namespace

// shown_ needs more than one frame and a terminal; lines_ needs no terminal, so at most one of the
// two ever holds.
RenderProgress::RenderProgress(std::size_t total, bool frameRange)
    : total_(total), shown_(total > 1 && os::isTerminal(2)), lines_(frameRange && !os::isTerminal(2))
{
}

RenderProgress::~RenderProgress()
{
    interrupt();
}

void RenderProgress::frameWritten(long number, double seconds, double took, double wrote, const std::string &file)
{
    ++done_;
    if (lines_)
        std::fprintf(stderr, "qvhost render: frame %ld (%.3f s): wrote %s, render %.2f s, write %.2f s, %zu/%zu\n",
                     number, seconds, file == "-" ? "to standard output" : terminalText(file).c_str(), took, wrote,
                     done_, total_);
    advance();
}

void RenderProgress::frameFailed(long number, double seconds, double took)
{
    ++done_;
    if (lines_)
        std::fprintf(stderr, "qvhost render: frame %ld (%.3f s): FAILED after %.2f s, %zu/%zu\n", number, seconds,
                     took, done_, total_);
    advance();
}

void RenderProgress::advance()
{
    // Flushed even with no progress line, so each log line reaches a render manager's log as its
    // frame ends.
    std::fflush(stderr);
    if (!shown_)
        return;
    double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    // The average time per finished frame times the frames left: 20 s for 4 of 10 frames gives 30
    // s. done_ is never 0 here, because both callers count the frame first.
    double left = elapsed / done_ * (total_ - done_);
    std::fprintf(stderr, "\rfinished %zu/%zu frames (%zu%%), %s elapsed, about %s left   ", done_, total_,
                 done_ * 100 / total_, clock(elapsed).c_str(), clock(left).c_str());
    std::fflush(stderr);
    open_ = true;
}

void RenderProgress::interrupt()
{
    // Only an open line needs its newline; calling this twice prints one.
    if (open_)
        std::fprintf(stderr, "\n");
    open_ = false;
}

std::string frameRanges(std::vector<long> numbers)
{
    // The numbers are sorted first, so the input order does not matter. {9, 5, 3, 4} gives "3-5,
    // 9", a repeated number is listed twice, and no numbers give "".
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]) +
                (last > i ? "-" + std::to_string(numbers[last]) : "");
        i = last + 1;
    }
    return text;
}

} // namespace qvh
