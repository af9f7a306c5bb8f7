#include "waylandEgl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <vector>
#include <wayland-egl.h>

#include "baseWindow.h"
#include "fault.h"

namespace {

// EGL's error for the message, as X's messages name GLX's.
const char* eglErrorName() {
    // eglGetError also clears the error, so this has to be called once, directly after the call
    // that failed.
    switch (eglGetError()) {
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_NATIVE_WINDOW:
        return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER:
        return "EGL_BAD_PARAMETER";
    default:
        return "no EGL error given";
    }
}

} // namespace

WaylandEgl::~WaylandEgl() {
    close();
}

void WaylandEgl::open(wl_display* wayland) {
    display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, wayland, nullptr);
    if (display == EGL_NO_DISPLAY)
        ofFail("no EGL for the Wayland display (is Mesa's libegl-mesa0 installed?)");
    if (!eglInitialize(display, nullptr, nullptr))
        ofFail("EGL cannot be initialised on the Wayland display (%s)", eglErrorName());
    // EGL starts out with OpenGL ES as the current API, for each thread, so this has to come
    // before eglCreateContext on the same thread.
    if (!eglBindAPI(EGL_OPENGL_API))
        ofFail("EGL offers no desktop OpenGL on the Wayland display");
    // The colour sizes are minimums: ten-bit configs and ones with alpha pass this filter too,
    // which is why the loop below checks exact sizes.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_WINDOW_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_NONE};
    // Asked twice: the first call, without an array, only counts, and the second fills an array of
    // that size.
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count == 0)
        ofFail("EGL has no OpenGL configuration for a window on the Wayland display");
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    // Eight bits a channel, as the X window's visual has, where Mesa lists ten-bit ones first;
    // and opaque: blending smooth lines lowers a buffer's alpha, and the compositor would let
    // the desktop show through their edges.
    const auto size = [this](EGLConfig c, EGLint attribute) {
        EGLint value = 0;
        eglGetConfigAttrib(display, c, attribute, &value);
        return value;
    };
    // The fallback when no config matches exactly; count was checked above, so there is a first
    // one. Of 10/10/10/2, 8/8/8/8 and 8/8/8/0, the loop passes over the first two and takes the
    // third.
    config = configs[0];
    for (const EGLConfig c : configs) {
        if (size(c, EGL_RED_SIZE) == 8 && size(c, EGL_GREEN_SIZE) == 8 &&
            size(c, EGL_BLUE_SIZE) == 8 && size(c, EGL_ALPHA_SIZE) == 0) {
            config = c;
            break;
        }
    }
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        ofFail("no OpenGL context could be made on the Wayland display (%s)", eglErrorName());
}

// Met in setup and in a poll alike (a resize before the first swap makes the surface again),
// so a fault is said and returned from: the core ends the program, and with no surface left
// nothing is drawn or swapped through it until then.
void WaylandEgl::makeSurface(wl_surface* wayland, int pixelWidth, int pixelHeight) {
    dropSurface();
    window = wl_egl_window_create(wayland, pixelWidth, pixelHeight);
    if (!window) {
        ofFault("no EGL window could be made on the Wayland surface");
        return;
    }
    surface = eglCreatePlatformWindowSurface(display, config, window, nullptr);
    if (surface == EGL_NO_SURFACE) {
        ofFault("no EGL surface could be made for the Wayland window (%s)", eglErrorName());
        dropSurface();
        return;
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        ofFault("no OpenGL context could be made current on the Wayland display (%s)",
                eglErrorName());
        dropSurface();
        return;
    }
    // Never wait in a swap for the compositor: it sends nothing while the window is hidden,
    // and the loop paces frames itself.
    eglSwapInterval(display, 0);
}

void WaylandEgl::dropSurface() {
    if (surface) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(display, surface);
    }
    if (window)
        wl_egl_window_destroy(window);
    surface = nullptr;
    window = nullptr;
}

void WaylandEgl::resize(int pixelWidth, int pixelHeight) {
    // Needs a window from makeSurface. The two zeros are the offset of the new buffer, which keeps
    // the top left corner in place.
    wl_egl_window_resize(window, pixelWidth, pixelHeight, 0, 0);
}

bool WaylandEgl::swap() {
    return eglSwapBuffers(display, surface);
}

// Nothing through a connection that has broken.
void WaylandEgl::close() {
    if (ofDisplayLost())
        return;
    if (display) {
        // Teardown runs from user to used: the context is released, then the surface and context
        // destroyed, then EGL ended, and the native window goes after the surface drawn on it.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface)
            eglDestroySurface(display, surface);
        if (context)
            eglDestroyContext(display, context);
        eglTerminate(display);
    }
    if (window)
        wl_egl_window_destroy(window);
    // With everything null again, a second close, such as the destructor's after an explicit one,
    // does nothing.
    display = surface = context = nullptr;
    window = nullptr;
}
