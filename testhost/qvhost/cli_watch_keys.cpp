#include "testhost/qvhost/cli_watch_keys.h"

#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace qvh {
namespace {

const struct {
    const char *name;
    WatchKey key;
} kKeyNames[] = {
    {"space", WatchKey::Pause}, {"right", WatchKey::Step}, {"period", WatchKey::Step},
    {"r", WatchKey::Restart},   {"home", WatchKey::Restart}, {"close", WatchKey::Close},
};

// Static storage: the reading thread may outlive every other object.
std::mutex &keysMutex()
{
    static std::mutex *m = new std::mutex;  /* never destroyed: the thread may still hold it at exit */
    return *m;
}

std::deque<WatchKey> &pending()
{
    static auto *keys = new std::deque<WatchKey>;
    return *keys;
}

void push(WatchKey key)
{
    std::lock_guard<std::mutex> lock(keysMutex());
    pending().push_back(key);
}

// The end of the input closes the window: no key can come any more, and a
// driver that ended without its "close" must not leave a window running.
void readKeys()
{
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (const auto &k : kKeyNames)
            if (line == k.name)
                push(k.key);
        FrameWindow::wake();
    }
    push(WatchKey::Close);
    FrameWindow::wake();
}

} // namespace

void startStdinKeys()
{
    std::thread(readKeys).detach();
}

std::optional<WatchKey> takeStdinKey()
{
    std::lock_guard<std::mutex> lock(keysMutex());
    if (pending().empty())
        return std::nullopt;
    WatchKey key = pending().front();
    pending().pop_front();
    if (!pending().empty())
        FrameWindow::wake();  /* the next key's turn comes without another line */
    return key;
}

} // namespace qvh
