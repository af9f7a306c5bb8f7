/*
 * Brings up GLX on one screen and keeps the context the window is drawn with. chooseConfig runs
 * first, since the window must be created with the visual it finds; makeContext then takes that
 * window but prefers to make the context current on a pbuffer; moveToWindow later switches to the
 * window. A nonzero pbuffer marks the stage in between, when swap intervals are held instead of
 * applied. Requests the server may refuse run inside an XErrorTrap.
 */
#include "x11Glx.h"

#include <GL/glxext.h>

#include "fault.h"
#include "glRenderer.h"
#include "x11/xErrors.h"

namespace {

template <typename Proc> Proc glxProc(const char* name) {
    return reinterpret_cast<Proc>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

} // namespace

void X11Glx::chooseConfig(Display* c, int s) {
    connection = c;
    screen = s;
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    if (!glXQueryExtension(connection, &errorBase, &eventBase))
        ofFail("the X display has no OpenGL: no GLX extension");
    // Framebuffer configs, pbuffers and glXMakeContextCurrent all came with GLX 1.3: 1.2 fails
    // here, 1.4 passes.
    if (!glXQueryVersion(connection, &major, &minor) || major < 1 || (major == 1 && minor < 3))
        ofFail("the X display's OpenGL is too old: GLX %d.%d, not 1.3", major, minor);
    const int wanted[] = {GLX_X_RENDERABLE,
                          True,
                          GLX_DRAWABLE_TYPE,
                          GLX_WINDOW_BIT,
                          GLX_RENDER_TYPE,
                          GLX_RGBA_BIT,
                          GLX_DOUBLEBUFFER,
                          True,
                          GLX_RED_SIZE,
                          1,
                          GLX_GREEN_SIZE,
                          1,
                          GLX_BLUE_SIZE,
                          1,
                          GLX_ALPHA_SIZE,
                          1,
                          GLX_DEPTH_SIZE,
                          1,
                          None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(connection, screen, wanted, &count);
    // The best by GLX's order whose visual is the screen's depth: a deeper one (32 bits, an
    // ARGB visual) would make the window see-through under a compositing manager.
    for (int i = 0; i < count && !visualInfo; ++i) {
        XVisualInfo* info = glXGetVisualFromFBConfig(connection, configs[i]);
        // The last config is taken at whatever depth if nothing before it matched, as long as it
        // has a visual. On a 24-bit screen, depths 32, 24, 32 give the second; 32, 32 give the
        // last.
        if (info && (info->depth == DefaultDepth(connection, screen) || i == count - 1)) {
            config = configs[i];
            visualInfo = info;
        } else if (info) {
            XFree(info);
        }
    }
    // Frees the array alone; the GLXFBConfig handle copied out of it stays valid.
    if (configs)
        XFree(configs);
    if (!visualInfo)
        ofFail("no double-buffered RGBA OpenGL config with alpha and depth on the X display");
}

void X11Glx::makeContext(Window w) {
    window = w;
    const char* extensions = glXQueryExtensionsString(connection, screen);
    // A context the driver cannot make is refused with an error: then the older call.
    if (ofHasExtension(extensions, "GLX_ARB_create_context"))
        if (auto create =
                glxProc<PFNGLXCREATECONTEXTATTRIBSARBPROC>("glXCreateContextAttribsARB")) {
            // The renderer is fixed-function.
            const bool profiles = ofHasExtension(extensions, "GLX_ARB_create_context_profile");
            // Without the profile extension the first entry is 0, which ends the list, so the mask
            // after it is not read.
            const int attributes[] = {profiles ? GLX_CONTEXT_PROFILE_MASK_ARB : 0,
                                      GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
            XErrorTrap trap(connection);
            context = create(connection, config, nullptr, True, attributes);
            if (trap.failed())
                context = nullptr;
        }
    if (!context) {
        XErrorTrap trap(connection);
        context = glXCreateNewContext(connection, config, GLX_RGBA_TYPE, nullptr, True);
        if (trap.failed())
            context = nullptr;
    }
    if (!context)
        ofFail("no OpenGL context could be made on the X display");
    {
        XErrorTrap trap(connection);
        const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
        pbuffer = glXCreatePbuffer(connection, config, size);
        // The id can be nonzero even though the server refused the pbuffer, so only the trap
        // tells. Zero makes the call below fall back to the window.
        if (trap.failed())
            pbuffer = 0;
    }
    if (!makeCurrent(pbuffer ? pbuffer : window))
        ofFail("no OpenGL context could be made current on the X display");
}

bool X11Glx::makeCurrent(GLXDrawable drawable) {
    XErrorTrap trap(connection);
    const bool made = glXMakeContextCurrent(connection, drawable, drawable, context);
    return !trap.failed() && made;
}

void X11Glx::moveToWindow() {
    if (!pbuffer)
        return;
    if (!makeCurrent(window))
        ofFault("the OpenGL context could not be made current on the X window");
    glXDestroyPbuffer(connection, pbuffer);
    pbuffer = 0;
    // Applied only after the window is current: the MESA and SGI calls name no drawable and act on
    // the current context.
    if (heldInterval)
        applySwapInterval(*heldInterval);
    heldInterval.reset();
}

void X11Glx::setSwapInterval(int interval) {
    // A later call replaces the held value: 1 then 0 leaves 0 for moveToWindow.
    if (pbuffer)
        heldInterval = interval;
    else
        applySwapInterval(interval);
}

void X11Glx::applySwapInterval(int interval) {
    const char* extensions = glXQueryExtensionsString(connection, screen);
    // Nothing asks failed() here: the destructor waits for the server's answer and drops a
    // refusal, so a refused interval is no fault.
    const XErrorTrap trap(connection);
    if (ofHasExtension(extensions, "GLX_EXT_swap_control")) {
        if (auto set = glxProc<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT"))
            set(connection, window, interval);
    } else if (ofHasExtension(extensions, "GLX_MESA_swap_control")) {
        if (auto set = glxProc<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA"))
            set(static_cast<unsigned>(interval));
    } else if (ofHasExtension(extensions, "GLX_SGI_swap_control") && interval > 0) {
        // This call takes only positive intervals, so where SGI's is the sole extension an
        // interval of 0 makes no call.
        if (auto set = glxProc<PFNGLXSWAPINTERVALSGIPROC>("glXSwapIntervalSGI"))
            set(interval);
    }
}
