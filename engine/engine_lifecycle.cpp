#include "engine/engine_lifecycle.h"

#include "engine/engine_globals.h"
#include "engine/headless_gl.h"
#include "engine/thread_engines.h"
#include "engine/window_owners.h"

#include "support/platform.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace qv {

namespace {

using WindowsLock = std::lock_guard<std::recursive_mutex>;

// GLFW loads the system's game-controller libraries (XInput, DirectInput) at
// glfwInit and frees them at glfwTerminate. A library freed while a thread of
// its own still runs takes the host down (Wine's XInput has such a thread);
// the engine asks for no controllers, so once loaded they stay loaded.
void pinControllerLibraries()
{
#ifdef _WIN32
    for (const char *library : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll", "xinput1_2.dll",
                                "xinput1_1.dll", "dinput8.dll"})
        platform::PinLoadedLibrary(library);  /* not loaded: nothing to do */
#endif
}

// Ends the session; the caller holds the session exclusively and `windows`.
void endSession(EngineGlobals &g)
{
    if (g.headless)
        headlessStop();
    else
        glfwTerminate();
    forgetAllWindows();
    g.glfwReady = g.headless = false;
    g.currentSession = 0;
    g.glLoaded = false;
}

} // namespace

void ensureGlfw()
{
    EngineGlobals &g = engineGlobals();
    if (g.glfwReady)
        return;
    WindowsLock lock(g.windows);
    if (g.glfwReady)
        return;  /* another thread started the session meanwhile */
    bool ready = glfwInit() == GLFW_TRUE;
    if (ready) {
        pinControllerLibraries();
        noteGlfwInitialised();
    } else {
        ready = g.headless = headlessStart();  /* no display: a farm node, a container */
    }
    if (ready) {
        g.currentSession = ++g.sessionCounter;
        g.glfwReady = true;
    }
}

bool headlessSession()
{
    EngineGlobals &g = engineGlobals();
    return g.glfwReady && g.headless;
}

unsigned glfwSession()
{
    EngineGlobals &g = engineGlobals();
    return g.glfwReady ? g.currentSession.load() : 0;
}

bool loadGlFunctions(bool finds)
{
    EngineGlobals &g = engineGlobals();
    WindowsLock lock(g.windows);
    if (!g.glLoaded)
        g.glLoaded = gladLoadGL(g.headless ? headlessProc : glfwGetProcAddress) != 0;
    return finds && g.glLoaded;  /* a refused load still leaves the pointers for the clean-up */
}

void globalShutdown()
{
    endOrphanedEngines();
    EngineGlobals &g = engineGlobals();
    std::lock_guard<std::mutex> gate(g.sessionGate);  /* no new operation starts meanwhile */
    std::unique_lock<std::shared_mutex> session(g.session);  /* waits for the running ones */
    WindowsLock lock(g.windows);
    if (!g.glfwReady)
        return;
    if (otherThreadsOwnWindows())
        return;  /* GLFW stays as it is: their threads' engines go on using their windows */
    endSession(g);
}

} // namespace qv
