// Render threads that live across batches of frames, as the host's do: each
// keeps the engines it made for its first frame. A pool made anew for each
// batch would time every new thread's window, context and first compile
// instead of its frames.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RenderCrew {
public:
    // `work(i)` renders frame i of a batch. Every thread, the caller's
    // included, renders frame 0 once before the constructor returns.
    RenderCrew(int threads, std::function<void(std::size_t)> work);
    ~RenderCrew();
    RenderCrew(const RenderCrew &) = delete;
    RenderCrew &operator=(const RenderCrew &) = delete;

    // Frames 0 to frames - 1, shared out between the threads; returns when
    // all are done.
    void run(std::size_t frames);

private:
    void serve();
    void drain();

    std::function<void(std::size_t)> work_;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::size_t batch_ = 0;       // batches started, so a helper sees each once
    std::size_t frames_ = 0;      // the current batch's size
    std::atomic<std::size_t> next_{0};
    int busy_ = 0;                // helpers warming up or inside a batch
    bool quit_ = false;
};

inline RenderCrew::RenderCrew(int threads, std::function<void(std::size_t)> work) : work_(std::move(work))
{
    busy_ = threads - 1;
    for (int t = 1; t < threads; ++t)
        helpers_.emplace_back([this] { serve(); });
    work_(0);
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
}

inline RenderCrew::~RenderCrew()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : helpers_)
        t.join();
}

inline void RenderCrew::run(std::size_t frames)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_ = frames;
        next_ = 0;
        busy_ = static_cast<int>(helpers_.size());
        ++batch_;
    }
    wake_.notify_all();
    drain();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
}

inline void RenderCrew::serve()
{
    work_(0);
    std::size_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (--busy_ == 0)
            finished_.notify_all();
        wake_.wait(lock, [&] { return quit_ || batch_ != seen; });
        if (quit_)
            return;
        seen = batch_;
        lock.unlock();
        drain();
        lock.lock();
    }
}

inline void RenderCrew::drain()
{
    for (std::size_t i; (i = next_++) < frames_;)
        work_(i);
}
