// Process-wide lifecycle of the GL engines: the windowing library's session
// (its state lives in engine_globals.h).
#pragma once

namespace qv {

// Called at global setdown: once no engine operation is running, terminates
// the windowing library (which destroys every remaining hidden window) so no
// context outlives the effect's global data. Engines destroyed afterwards make
// no GL or GLFW call. On Windows, while another running thread owns a window
// (which only that thread can destroy), GLFW is left as it is and those
// threads keep their contexts.
void globalShutdown();

// The rest runs inside an engine operation (a SessionUse).

// Initialises GLFW unless it is ready. Where GLFW cannot open a display, the
// session is a headless one (headless_gl.h) instead; when that fails too it
// stays not ready, so a later render tries again; the failure then shows as a
// window that could not be created.
void ensureGlfw();

// The session makes its contexts through EGL, without windows.
bool headlessSession();

// Non-zero while GLFW is initialised, and different for every initialisation:
// an engine whose context was made in an earlier session must not touch it.
unsigned glfwSession();

// Loads the GL functions through the context current on this thread, once a
// session: every context of the session's driver resolves them to the same
// entry points, which dispatch on the calling thread's current context. False
// when the load failed, or when `finds` is false (the loader is taken to find
// nothing; the pointers are loaded all the same).
bool loadGlFunctions(bool finds);

} // namespace qv
