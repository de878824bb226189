#include "testhost/qvhost/interrupt.h"

#include "testhost/os/atomic_file.h"
#include "testhost/host/host.h"
#include "testhost/os/os.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace qvh {
namespace {

std::atomic<int> firstStatus{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

void say(const char *a, const char *b = "", const char *c = "")
{
    for (const char *text : {a, b, c})
        os::writeErrorNow(text, std::strlen(text));
}

[[noreturn]] void endNow(int status)
{
    removeTemporaryNow();
    os::exitNow(status);
}

void onInterrupt(int status)
{
    int none = 0;
    if (!firstStatus.compare_exchange_strong(none, status))
        endNow(status);  /* the second signal does not wait */
    abortNow();
    say("\nqvhost: ", signalName(status), ": stopping the render (a second one ends it at once)\n");
}

// Ends the process when a render goes on past the grace after the first
// signal: the work the abort cannot reach (a driver's compile, a read) may
// run for minutes. Polls, as the signal handler cannot wake a thread
// portably; a detached thread, as it must outlive whatever hangs.
void watchdog()
{
    using namespace std::chrono;
    while (firstStatus == 0)
        std::this_thread::sleep_for(milliseconds(20));
    std::this_thread::sleep_for(duration<double>(kInterruptGraceSeconds));
    say("qvhost: the render did not stop within the grace after ", signalName(firstStatus), "; ending now\n");
    endNow(firstStatus);
}

} // namespace

void installInterruptAbort()
{
    static bool started = false;
    if (!started)
        std::thread(watchdog).detach();
    started = true;
    os::onInterrupt(onInterrupt);
}

bool interrupted()
{
    return firstStatus != 0;
}

int interruptStatus()
{
    return firstStatus;
}

const char *signalName(int status)
{
    switch (status) {
    case 129: return "SIGHUP";
    case 143: return "SIGTERM";
    default: return "Ctrl-C";
    }
}

} // namespace qvh
