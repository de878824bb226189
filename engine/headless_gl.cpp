/*
 * Provides the EGL session used when no display is available, on systems other than Windows.
 * headlessStart picks a display, preferring Mesa's surfaceless platform and falling back to the
 * first EGL device, and stores it in the engine globals; contexts are then created, bound and
 * destroyed against that display without any surface. Each entry that touches contexts binds the
 * desktop GL API first. On Windows every function is a stub that fails or does nothing, so
 * ensureGlfw's fallback never yields a headless session there.
 */
#include "engine/headless_gl.h"

#if !defined(_WIN32)

#include "engine/engine_globals.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace qv {

namespace {

// The session's display, kept in the engine's globals.
EGLDisplay display()
{
    return static_cast<EGLDisplay>(engineGlobals().headlessDisplay.load());
}

bool hasExtension(const char *list, const char *name)
{
    const size_t length = std::strlen(name);
    // Only whole names match: a hit must start the list or follow a space, and end at a space or
    // the list's end. For example, searching "EGL_KHR_a" in "EGL_KHR_ab EGL_KHR_a" skips the first
    // hit and finds the second. A null list matches nothing.
    for (const char *at = list ? std::strstr(list, name) : nullptr; at; at = std::strstr(at + length, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// The client API is the calling thread's own (OpenGL ES until set): each
// thread that makes, binds or asks for a context sets it first.
bool useDesktopGl()
{
    return eglBindAPI(EGL_OPENGL_API) == EGL_TRUE;
}

// The first device EGL lists: a GPU's render node, or Mesa's software device.
EGLDisplay deviceDisplay(PFNEGLGETPLATFORMDISPLAYEXTPROC getDisplay)
{
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLDeviceEXT device = nullptr;
    EGLint count = 0;
    // Asks for at most one device; a missing query function or an empty list gives no display.
    if (!queryDevices || !queryDevices(1, &device, &count) || count < 1)
        return EGL_NO_DISPLAY;
    return getDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
}

// An initialised display that binds desktop GL contexts without surfaces.
bool initialise(EGLDisplay candidate)
{
    EGLint major = 0, minor = 0;
    if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor))
        return false;
    // A display that initialises but lacks surfaceless contexts or desktop GL is terminated again,
    // so only a usable display is stored.
    if (hasExtension(eglQueryString(candidate, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context") &&
        useDesktopGl()) {
        engineGlobals().headlessDisplay = candidate;
        return true;
    }
    eglTerminate(candidate);
    return false;
}

} // namespace

bool headlessStart()
{
    // The display stays stored until headlessStop, so a repeated start reuses it.
    if (display() != EGL_NO_DISPLAY)
        return true;
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!client || !getDisplay)
        return false;  /* no EGL vendor at all */
    if (hasExtension(client, "EGL_MESA_platform_surfaceless") &&
        initialise(getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)))
        return true;
    return hasExtension(client, "EGL_EXT_platform_device") && initialise(deviceDisplay(getDisplay));
}

void headlessStop()
{
    EGLDisplay ending = display();
    if (ending == EGL_NO_DISPLAY)
        return;
    useDesktopGl();
    eglMakeCurrent(ending, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(ending);
    engineGlobals().headlessDisplay = EGL_NO_DISPLAY;
}

void *headlessCreate(int versionMajor)
{
    // A surface type of 0 requires no surface bits, which suits contexts bound without a surface.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!useDesktopGl() || !eglChooseConfig(display(), configAttributes, &config, 1, &count) || count < 1)
        return nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, versionMajor,
                                        EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display(), config, EGL_NO_CONTEXT, contextAttributes);
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

void headlessDestroy(void *context)
{
    useDesktopGl();
    // A context still current on this thread is unbound first, so the destroy takes effect at
    // once.
    if (eglGetCurrentContext() == context)
        eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display(), context);
}

void headlessMakeCurrent(void *context)
{
    useDesktopGl();
    // A null context unbinds whatever is current on this thread.
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, context ? context : EGL_NO_CONTEXT);
}

void *headlessCurrent()
{
    useDesktopGl();
    return eglGetCurrentContext();
}

GLADapiproc headlessProc(const char *name)
{
    return eglGetProcAddress(name);
}

} // namespace qv

#else

namespace qv {

bool headlessStart() { return false; }
void headlessStop() {}
void *headlessCreate(int) { return nullptr; }
void headlessDestroy(void *) {}
void headlessMakeCurrent(void *) {}
void *headlessCurrent() { return nullptr; }
GLADapiproc headlessProc(const char *) { return nullptr; }

} // namespace qv

#endif
