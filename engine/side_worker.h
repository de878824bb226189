// Internal: a second thread for a pass's CPU work (pixel conversions into
// memory no one else touches meanwhile), so it overlaps the driver's copies
// and draws on the GL thread. Jobs run in the order posted and must not
// throw; they never call GL or queue a message.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qv {

class SideWorker {
public:
    // With `threaded` false, or when no thread can be made, each job runs
    // inside post(): the same results, in the same order, without overlap.
    explicit SideWorker(bool threaded);
    // Waits for every job posted: none outlives the pass.
    ~SideWorker();
    SideWorker(const SideWorker &) = delete;
    SideWorker &operator=(const SideWorker &) = delete;

    // Queues `job`; returns its number, counting from 1.
    uint64_t post(std::function<void()> job);
    // Returns once the jobs up to number `job` have run.
    void waitFor(uint64_t job);
    void waitAll() { waitFor(posted_); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    uint64_t posted_ = 0, done_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace qv
