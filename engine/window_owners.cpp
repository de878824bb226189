/*
 * On Windows, keeps in the engine globals the id of the thread that made each GLFW window and
 * GLFW's helper window, and answers whether any of them belongs to another live thread; elsewhere
 * each function does nothing and the answer is always false.
 */
#include "engine/window_owners.h"

#ifdef _WIN32
#include "engine/engine_globals.h"
#include "support/platform.h"

namespace qv {
namespace {

std::unordered_map<GLFWwindow *, std::uint32_t> &owners()
{
    return engineGlobals().windowOwners;
}

// A thread that ended took its windows with it.
bool ownedElsewhere(std::uint32_t thread)
{
    // Zero is what forgetAllWindows leaves as the helper owner, so it never counts as another
    // thread.
    return thread != 0 && thread != platform::CurrentThreadId() && platform::ThreadRunning(thread);
}

} // namespace

void noteGlfwInitialised() { engineGlobals().helperOwner = platform::CurrentThreadId(); }

void noteWindowMade(GLFWwindow *window) { owners()[window] = platform::CurrentThreadId(); }

void noteWindowDestroyed(GLFWwindow *window) { owners().erase(window); }

void forgetAllWindows()
{
    owners().clear();
    engineGlobals().helperOwner = 0;
}

bool otherThreadsOwnWindows()
{
    if (ownedElsewhere(engineGlobals().helperOwner))
        return true;
    for (const auto &entry : owners())
        if (ownedElsewhere(entry.second))
            return true;
    return false;
}

} // namespace qv

#else

namespace qv {

void noteGlfwInitialised() {}
void noteWindowMade(GLFWwindow *) {}
void noteWindowDestroyed(GLFWwindow *) {}
void forgetAllWindows() {}
bool otherThreadsOwnWindows() { return false; }

} // namespace qv

#endif
