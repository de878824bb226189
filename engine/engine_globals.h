// The engine's process-wide state, gathered in one object: the windowing
// library's session, the two locks for what the platform cannot do on several
// threads at once, the engines of ended threads waiting to be freed, and the
// installed hooks. Everything else an engine uses it owns alone, so passes on
// different threads never wait for each other.
//
// The object is made on first use (the first engine, normally the first
// render after the global setup) and destroyed at process end. The session
// it holds begins with the first context and ends at each global setdown.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

struct GLFWwindow;

namespace qv {

class EngineHooks;
struct ThreadEngines;

struct EngineGlobals {
    // Held shared by every engine operation for its whole length, exclusively
    // by the global setdown: terminating the windowing library destroys every
    // context, so it waits until no operation uses one.
    std::shared_mutex session;
    // Taken by the setdown while it waits for `session`, and briefly by each
    // operation before its shared hold: a setdown is not starved by passes
    // that keep overlapping.
    std::mutex sessionGate;
    // glfwInit and glfwTerminate, making and destroying windows and contexts,
    // and the GL loader: GLFW's window calls share its global state (the
    // hints, the window list; its documentation makes them one-thread calls)
    // and the loader writes process-wide function pointers. Held for those
    // calls only, never across a pass. Recursive: an ending thread on Windows
    // takes it before freeing its engines, which take it again.
    std::recursive_mutex windows;

    // The session; written under `windows`, read anywhere.
    std::atomic<bool> glfwReady{false};
    std::atomic<bool> headless{false};  // the session is EGL's, without a display
    std::atomic<unsigned> currentSession{0};
    std::atomic<void *> headlessDisplay{nullptr};
    unsigned sessionCounter = 0;  // under `windows`
    bool glLoaded = false;        // under `windows`: the loaded pointers serve every context

    // Windows only, under `windows`: the thread that made each engine window,
    // and GLFW's helper window (window_owners.h).
    std::unordered_map<GLFWwindow *, std::uint32_t> windowOwners;
    std::uint32_t helperOwner = 0;

    // Engines of threads that ended while they could not be freed (thread_engines.cpp).
    std::mutex orphansLock;
    std::vector<ThreadEngines *> orphans;

    std::atomic<const EngineHooks *> hooks{nullptr};
};

EngineGlobals &engineGlobals();

// One engine operation's shared hold on the session. A use nested in another
// on the same thread (an ended thread's engines freed during a render) rides
// on the outer one.
class SessionUse {
public:
    SessionUse();
    explicit SessionUse(std::try_to_lock_t);  // owns() says whether it holds
    ~SessionUse();
    SessionUse(const SessionUse &) = delete;
    SessionUse &operator=(const SessionUse &) = delete;
    bool owns() const { return owns_; }

private:
    bool owns_ = false;
    bool outer_ = false;  // this use took the lock; nested ones did not
};

} // namespace qv
