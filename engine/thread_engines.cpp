// The thread-local engines: one per calling site and thread,
// made on first use and destroyed when the thread ends.
//
// The engines are owned through ThreadOwned (support/thread_owned.h), whose
// exit hook works where thread_local destructors cannot.
//
// On Windows the exit hook runs under the loader lock, which another thread
// may need while it holds the windows lock or the session exclusively
// (making a window or a context, or terminating GLFW, loads and frees
// libraries); waiting for either there would deadlock. When one is taken,
// the ending thread's engines are left to the next render of another thread,
// which ends them (their window went with the thread; their contexts are
// deleted from there).
#include "engine/thread_engines.h"

#include "engine/engine_globals.h"
#include "engine/gl_context.h"
#include "support/thread_owned.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qv {

struct ThreadEngines {
    std::unique_ptr<GLSLCore> driver, luaGlsl, luaUnwrappedGlsl;
};

namespace {

void endEngines(ThreadEngines *engines)
{
#ifdef _WIN32
    EngineGlobals &g = engineGlobals();
    SessionUse use(std::try_to_lock);
    std::unique_lock<std::recursive_mutex> windows(g.windows, std::defer_lock);
    if (!use.owns() || !windows.try_lock()) {
        std::lock_guard<std::mutex> lock(g.orphansLock);
        g.orphans.push_back(engines);
        return;
    }
#endif
    delete engines;
}

ThreadEngines &threadEngines()
{
    return ThreadOwned<ThreadEngines, endEngines>::mine();
}

GLSLCore &made(std::unique_ptr<GLSLCore> &engine)
{
    if (!engine)
        engine = std::make_unique<GLSLCore>();
    return *engine;
}

} // namespace

void endOrphanedEngines()
{
    EngineGlobals &g = engineGlobals();
    std::vector<ThreadEngines *> left;
    {
        std::lock_guard<std::mutex> lock(g.orphansLock);
        left.swap(g.orphans);
    }
    for (ThreadEngines *engines : left)
        delete engines;
    if (!left.empty())
        releaseCurrent();
}

GLSLCore &driverEngine()
{
    return made(threadEngines().driver);
}

GLSLCore &luaGlslEngine()
{
    return made(threadEngines().luaGlsl);
}

GLSLCore &luaUnwrappedGlslEngine()
{
    return made(threadEngines().luaUnwrappedGlsl);
}

} // namespace qv
