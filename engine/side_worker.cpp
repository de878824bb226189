/*
 * Runs posted jobs either inline or on one thread that pops a shared deque under a mutex. It
 * counts posted and finished jobs, so waitFor can block until a given number has run. The
 * destructor sets ending_ and joins, and the thread returns only once the deque is empty, so every
 * posted job finishes first.
 */
#include "engine/side_worker.h"

#include <system_error>
#include <utility>

namespace qv {

SideWorker::SideWorker(bool threaded)
{
    if (!threaded)
        return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        /* no thread: jobs run as they are posted */
    }
}

SideWorker::~SideWorker()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();  /* the thread drains the queue before it ends */
}

uint64_t SideWorker::post(std::function<void()> job)
{
    if (!thread_.joinable()) {
        job();
        done_ = ++posted_;
        return posted_;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        ++posted_;
    }
    changed_.notify_all();
    return posted_;
}

void SideWorker::waitFor(uint64_t job)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_ >= job; });
}

void SideWorker::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  /* ending, and nothing left */
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // The lock is released while the job runs, so post can queue more jobs meanwhile.
        lock.unlock();
        job();
        lock.lock();
        ++done_;
        changed_.notify_all();
    }
}

} // namespace qv
