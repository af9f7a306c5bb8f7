#include "waylandWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libdecor.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include "fault.h"
#include "fractional-scale-v1-client.h"
#include "input.h"
#include "linux/linuxWindow.h"
#include "linux/loopThread.h"
#include "process.h"
#include "rasteriserThreads.h"
#include "viewporter-client.h"
#include "window.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// The fault paths below are reached from anywhere, without a window at hand.
wl_display* connection = nullptr;

// libwayland's own reports of what went wrong, which the one line below says instead.
void quietLog(const char*, va_list) {}

// The connection broke, or the compositor refused a request and closed it.
[[noreturn]] void connectionFailed() {
    const int error = connection ? wl_display_get_error(connection) : 0;
    if (error != EPROTO)
        ofLoseDisplay("lost the connection to the Wayland compositor");
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    const uint32_t code = wl_display_get_protocol_error(connection, &interface, &id);
    ofLoseDisplay("the Wayland compositor refused a request: %s error %u",
                  interface ? interface->name : "unknown", code);
}

ofAppWaylandWindow& windowOf(void* data) {
    return *static_cast<ofAppWaylandWindow*>(data);
}

const wl_registry_listener registryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        windowOf(data).onGlobal(registry, name, interface, version);
    },
    [](void* data, wl_registry*, uint32_t name) { windowOf(data).onGlobalRemove(name); },
};

const wl_output_listener outputListener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t) {},
    [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    [](void*, wl_output*) {},
    [](void* data, wl_output* output, int32_t scale) {
        windowOf(data).onOutputScale(output, scale);
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

const wl_surface_listener surfaceListener = {
    [](void* data, wl_surface*, wl_output* output) { windowOf(data).onSurfaceEnter(output); },
    [](void* data, wl_surface*, wl_output* output) { windowOf(data).onSurfaceLeave(output); },
};

// The compositor pings to learn whether a client still answers.
const xdg_wm_base_listener wmBaseListener = {
    [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const xdg_surface_listener xdgSurfaceListener = {
    [](void* data, xdg_surface*, uint32_t serial) { windowOf(data).onXdgSurfaceConfigure(serial); },
};

const xdg_toplevel_listener toplevelListener = {
    [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
        windowOf(data).onConfigureSize(width, height);
    },
    [](void* data, xdg_toplevel*) { windowOf(data).onClose(); },
    [](void*, xdg_toplevel*, int32_t, int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

const wp_fractional_scale_v1_listener fractionalScaleListener = {
    [](void* data, wp_fractional_scale_v1*, uint32_t scale120) {
        windowOf(data).onPreferredScale(scale120);
    },
};

const wl_callback_listener frameListener = {
    [](void* data, wl_callback*, uint32_t) { windowOf(data).onFrameDone(); },
};

const wl_callback_listener syncListener = {
    [](void* data, wl_callback*, uint32_t) { windowOf(data).onSyncDone(); },
};

// Filled in by name: most of libdecor's slots are reserved, and stay empty.
libdecor_interface decorInterface = [] {
    libdecor_interface table{};
    table.error = [](libdecor*, libdecor_error, const char* message) {
        ofFail("the window's decorations cannot be made: %s", message);
    };
    return table;
}();

libdecor_frame_interface decorFrameInterface = [] {
    libdecor_frame_interface table{};
    table.configure = [](libdecor_frame*, libdecor_configuration* configuration, void* data) {
        windowOf(data).onLibdecorConfigure(configuration);
    };
    table.close = [](libdecor_frame*, void* data) { windowOf(data).onClose(); };
    table.commit = [](libdecor_frame*, void* data) { windowOf(data).onLibdecorCommit(); };
    table.dismiss_popup = [](libdecor_frame*, const char*, void*) {};
    return table;
}();

// EGL's error for the message, as X's messages name GLX's.
const char* eglErrorName() {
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

std::unique_ptr<ofAppBaseWindow> ofConnectWayland() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name && !*name)
        return nullptr;
    std::string socket = name ? name : "wayland-0";
    if (socket[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return nullptr;
        socket = std::string(runtime) + "/" + socket;
    }
    struct stat status {};
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return nullptr;
    wl_log_set_handler_client(quietLog);
    wl_display* display = wl_display_connect(name);
    if (!display)
        ofFail("cannot connect to the Wayland compositor at %s (%s)", socket.c_str(),
               std::strerror(errno));
    return std::make_unique<ofAppWaylandWindow>(display);
}

ofAppWaylandWindow::ofAppWaylandWindow(wl_display* d) : display(d) {
    connection = display;
}

// The process ends without it; it is here for a window that is done with early.
ofAppWaylandWindow::~ofAppWaylandWindow() {
    if (ofDisplayLost())
        return;
    if (eglDisplay) {
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglSurface)
            eglDestroySurface(eglDisplay, eglSurface);
        if (eglContext)
            eglDestroyContext(eglDisplay, eglContext);
        eglTerminate(eglDisplay);
    }
    if (eglWindow)
        wl_egl_window_destroy(eglWindow);
    seats.clear();
    if (frameCallback)
        wl_callback_destroy(frameCallback);
    if (syncCallback)
        wl_callback_destroy(syncCallback);
    if (frame)
        libdecor_frame_unref(frame);
    if (decor)
        libdecor_unref(decor);
    if (decoration)
        zxdg_toplevel_decoration_v1_destroy(decoration);
    if (toplevel)
        xdg_toplevel_destroy(toplevel);
    if (xdgSurface)
        xdg_surface_destroy(xdgSurface);
    if (viewport)
        wp_viewport_destroy(viewport);
    if (fractionalScale)
        wp_fractional_scale_v1_destroy(fractionalScale);
    if (surface)
        wl_surface_destroy(surface);
    for (const Output& o : outputList)
        wl_output_destroy(o.output);
    if (viewporter)
        wp_viewporter_destroy(viewporter);
    if (fractionalScaleManager)
        wp_fractional_scale_manager_v1_destroy(fractionalScaleManager);
    if (decorationManager)
        zxdg_decoration_manager_v1_destroy(decorationManager);
    if (wmBase)
        xdg_wm_base_destroy(wmBase);
    if (shm)
        wl_shm_destroy(shm);
    if (compositor)
        wl_compositor_destroy(compositor);
    if (registry)
        wl_registry_destroy(registry);
    xkb_context_unref(seatContext.xkb);
    wl_display_disconnect(display);
    connection = nullptr;
}

void ofAppWaylandWindow::onGlobal(wl_registry* r, uint32_t name, const char* interface,
                                  uint32_t version) {
    const auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(r, name, type, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        // Before the seats: one with a pointer makes its cursor's surface as it is bound.
        seatContext.compositor = compositor;
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wmBase, &wmBaseListener, this);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        decorationManager = static_cast<zxdg_decoration_manager_v1*>(
            bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        fractionalScaleManager = static_cast<wp_fractional_scale_manager_v1*>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(output, &outputListener, this);
        outputList.push_back({output, name});
        outputs.add(output);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        const uint32_t bound = std::min(version, 8u);
        auto* seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, bound));
        seats.push_back(std::make_unique<WaylandSeat>(seat, name, bound, seatContext));
    }
}

// Seats and outputs come and go while the program runs; the rest it could not do without.
void ofAppWaylandWindow::onGlobalRemove(uint32_t name) {
    seats.erase(std::remove_if(seats.begin(), seats.end(),
                               [name](const auto& seat) { return seat->name() == name; }),
                seats.end());
    for (auto it = outputList.begin(); it != outputList.end(); ++it) {
        if (it->name == name) {
            outputs.remove(it->output);
            if (wl_output_get_version(it->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
                wl_output_release(it->output);
            else
                wl_output_destroy(it->output);
            outputList.erase(it);
            scaleChanged = true;
            break;
        }
    }
}

void ofAppWaylandWindow::onOutputScale(wl_output* output, int scale) {
    outputs.setScale(output, scale);
    scaleChanged = true;
}

void ofAppWaylandWindow::onSurfaceEnter(wl_output* output) {
    outputs.enter(output);
    scaleChanged = true;
}

void ofAppWaylandWindow::onSurfaceLeave(wl_output* output) {
    outputs.leave(output);
    scaleChanged = true;
}

void ofAppWaylandWindow::onPreferredScale(uint32_t scale120) {
    preferredScale120 = scale120;
    scaleChanged = true;
}

// A size from the compositor (0 leaves it to the window) is the window's from then on, as a
// window manager's resize is on X, until the app asks for another.
void ofAppWaylandWindow::onConfigureSize(int w, int h) {
    if (w > 0 && h > 0) {
        wantedWidth = w;
        wantedHeight = h;
    }
}

void ofAppWaylandWindow::onXdgSurfaceConfigure(uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface, serial);
    configured = true;
}

void ofAppWaylandWindow::onLibdecorConfigure(libdecor_configuration* configuration) {
    int w = 0;
    int h = 0;
    if (libdecor_configuration_get_content_size(configuration, frame, &w, &h))
        onConfigureSize(w, h);
    libdecor_state* state = libdecor_state_new(wantedWidth, wantedHeight);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    configured = true;
}

// The decorations' surfaces are synchronised with the window's: they show once it commits.
void ofAppWaylandWindow::onLibdecorCommit() {
    wl_surface_commit(surface);
}

void ofAppWaylandWindow::onFrameDone() {
    wl_callback_destroy(frameCallback);
    frameCallback = nullptr;
}

void ofAppWaylandWindow::onSyncDone() {
    wl_callback_destroy(syncCallback);
    syncCallback = nullptr;
}

void ofAppWaylandWindow::onClose() {
    ofNotifyWindowClosed();
}

void ofAppWaylandWindow::setupOpenGL(int w, int h, int screenMode) {
    wantedWidth = w;
    wantedHeight = h;
    seatContext.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!seatContext.xkb)
        ofFail("xkbcommon cannot make a keyboard context");
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    // The globals, then what they say of themselves: each output's scale, each seat's devices.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0)
        connectionFailed();
    if (!compositor || !shm)
        ofFail("the Wayland compositor offers no wl_compositor or wl_shm");
    if (!wmBase)
        ofFail("the Wayland compositor offers no xdg-shell (xdg_wm_base)");

    surface = wl_compositor_create_surface(compositor);
    wl_surface_add_listener(surface, &surfaceListener, this);
    seatContext.compositor = compositor;
    seatContext.shm = shm;
    seatContext.surface = surface;
    if (fractionalScaleManager && viewporter) {
        fractionalScale =
            wp_fractional_scale_manager_v1_get_fractional_scale(fractionalScaleManager, surface);
        wp_fractional_scale_v1_add_listener(fractionalScale, &fractionalScaleListener, this);
        viewport = wp_viewporter_get_viewport(viewporter, surface);
    }
    openToplevel(screenMode != OF_WINDOW);
    applyGeometry();
    openGL();
    settleLoopThread();
}

// The title is left empty, as on X: compositors and task bars name the window by its app id,
// the program's name.
void ofAppWaylandWindow::openToplevel(bool fullScreen) {
    if (decorationManager) {
        xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
        xdg_surface_add_listener(xdgSurface, &xdgSurfaceListener, this);
        toplevel = xdg_surface_get_toplevel(xdgSurface);
        xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
        xdg_toplevel_set_app_id(toplevel, ofProgramName());
        xdg_toplevel_set_title(toplevel, "");
        decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager, toplevel);
        zxdg_toplevel_decoration_v1_set_mode(decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        if (fullScreen)
            xdg_toplevel_set_fullscreen(toplevel, nullptr);
        wl_surface_commit(surface);
    } else {
        // Compositors that leave decorations to their clients (GNOME's, weston) get libdecor's:
        // a title bar with a close button around the same content.
        decor = libdecor_new(display, &decorInterface);
        if (!decor)
            ofFail("libdecor cannot be started on the Wayland display");
        frame = libdecor_decorate(decor, surface, &decorFrameInterface, this);
        if (!frame)
            ofFail("libdecor cannot decorate the window");
        libdecor_frame_set_app_id(frame, ofProgramName());
        libdecor_frame_set_title(frame, "");
        if (fullScreen)
            libdecor_frame_set_fullscreen(frame, nullptr);
        libdecor_frame_map(frame);
    }
    // No buffer may be attached before the first configure.
    while (!configured)
        if (wl_display_dispatch(display) < 0)
            connectionFailed();
}

void ofAppWaylandWindow::openGL() {
    const ofRasteriserThreads threads;
    eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY)
        ofFail("no EGL for the Wayland display (is Mesa's libegl-mesa0 installed?)");
    if (!eglInitialize(eglDisplay, nullptr, nullptr))
        ofFail("EGL cannot be initialised on the Wayland display (%s)", eglErrorName());
    if (!eglBindAPI(EGL_OPENGL_API))
        ofFail("EGL offers no desktop OpenGL on the Wayland display");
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
    EGLint count = 0;
    if (!eglChooseConfig(eglDisplay, wanted, nullptr, 0, &count) || count == 0)
        ofFail("EGL has no OpenGL configuration for a window on the Wayland display");
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(eglDisplay, wanted, configs.data(), count, &count);
    // Eight bits a channel, as the X window's visual has, where Mesa lists ten-bit ones first;
    // and opaque: blending smooth lines lowers a buffer's alpha, and the compositor would let
    // the desktop show through their edges.
    const auto size = [this](EGLConfig c, EGLint attribute) {
        EGLint value = 0;
        eglGetConfigAttrib(eglDisplay, c, attribute, &value);
        return value;
    };
    eglConfig = configs[0];
    for (const EGLConfig c : configs) {
        if (size(c, EGL_RED_SIZE) == 8 && size(c, EGL_GREEN_SIZE) == 8 &&
            size(c, EGL_BLUE_SIZE) == 8 && size(c, EGL_ALPHA_SIZE) == 0) {
            eglConfig = c;
            break;
        }
    }
    eglContext = eglCreateContext(eglDisplay, eglConfig, EGL_NO_CONTEXT, nullptr);
    if (eglContext == EGL_NO_CONTEXT)
        ofFail("no OpenGL context could be made on the Wayland display (%s)", eglErrorName());
    makeSurface();
}

void ofAppWaylandWindow::makeSurface() {
    if (eglSurface) {
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(eglDisplay, eglSurface);
        wl_egl_window_destroy(eglWindow);
    }
    eglWindow = wl_egl_window_create(surface, ofScaledPixels(width, pixelScale),
                                     ofScaledPixels(height, pixelScale));
    if (!eglWindow)
        ofFail("no EGL window could be made on the Wayland surface");
    eglSurface = eglCreatePlatformWindowSurface(eglDisplay, eglConfig, eglWindow, nullptr);
    if (eglSurface == EGL_NO_SURFACE)
        ofFail("no EGL surface could be made for the Wayland window (%s)", eglErrorName());
    if (!eglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContext))
        ofFail("no OpenGL context could be made current on the Wayland display (%s)",
               eglErrorName());
    // Never wait in a swap for the compositor: it sends nothing while the window is hidden,
    // and the loop paces frames itself.
    eglSwapInterval(eglDisplay, 0);
}

// The size and scale that frames are drawn at, from what the app asked for and what the
// compositor said since. The buffer follows at the next frame: its new size is taken when
// drawing starts, its scale committed with it.
void ofAppWaylandWindow::applyGeometry() {
    bool rescaled = false;
    if (scaleChanged || pixelScale == 0) {
        scaleChanged = false;
        bufferScale = outputs.scale();
        const float scale = viewport && preferredScale120 ? preferredScale120 / 120.f
                                                          : static_cast<float>(bufferScale);
        if (scale != pixelScale) {
            pixelScale = scale;
            seatContext.cursorScale = viewport ? static_cast<int>(std::ceil(scale)) : bufferScale;
            gl.setPixelScale(pixelScale);
            for (const auto& seat : seats)
                seat->rescaleCursor();
            rescaled = true;
        }
    }
    const int w = std::max(wantedWidth, 1);
    const int h = std::max(wantedHeight, 1);
    const bool resized = w != width || h != height;
    if (!resized && !rescaled)
        return;
    width = w;
    height = h;
    if (eglWindow && !swapped) {
        // Mesa's software driver takes a new size at the next swap, too late for the first
        // frame, which follows the app's setup: until then the surface is made again instead.
        makeSurface();
    } else if (eglWindow) {
        wl_egl_window_resize(eglWindow, ofScaledPixels(width, pixelScale),
                             ofScaledPixels(height, pixelScale), 0, 0);
    }
    // With a viewport the buffer's pixels are mapped onto the window's units whatever their
    // number; without, the scale must divide them, as it does.
    if (viewport)
        wp_viewport_set_destination(viewport, width, height);
    else
        wl_surface_set_buffer_scale(surface, bufferScale);
    if (!resized)
        return;
    if (frame) {
        libdecor_state* state = libdecor_state_new(width, height);
        libdecor_frame_commit(frame, state, nullptr);
        libdecor_state_free(state);
    }
    ofNotifyWindowResized(width, height);
}

void ofAppWaylandWindow::dispatch() {
    if (wl_display_dispatch_pending(display) < 0)
        connectionFailed();
}

// What the socket holds already, without waiting: a loop that has a frame due at every turn
// never waits, and would otherwise never read.
void ofAppWaylandWindow::readAvailable() {
    while (wl_display_prepare_read(display) != 0)
        dispatch();
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&socket, 1, 0) > 0) {
        if (wl_display_read_events(display) < 0)
            connectionFailed();
    } else {
        wl_display_cancel_read(display);
    }
}

void ofAppWaylandWindow::pollEvents() {
    dispatch();
    readAvailable();
    dispatch();
    const clock::time_point now = clock::now();
    for (const auto& seat : seats)
        seat->repeatKeys(now);
    applyGeometry();
    if (wl_display_flush(display) < 0 && errno != EAGAIN)
        connectionFailed();
}

void ofAppWaylandWindow::waitEvents(clock::time_point deadline) {
    for (const auto& seat : seats)
        deadline = std::min(deadline, seat->repeatDeadline());
    // Events already queued are for the next turn to dispatch.
    if (wl_display_prepare_read(display) != 0)
        return;
    short events = POLLIN;
    if (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(display);
            connectionFailed();
        }
        events |= POLLOUT;
    }
    pollfd socket{wl_display_get_fd(display), events, 0};
    waitOnSocket(socket, deadline);
    if (socket.revents & (POLLIN | POLLERR | POLLHUP)) {
        if (wl_display_read_events(display) < 0)
            connectionFailed();
    } else {
        wl_display_cancel_read(display);
    }
}

// Frames are drawn and committed at the loop's rate whether the compositor shows them or not:
// the chain moves once per frame drawn, so a hidden window carries on as a shown one would. One
// frame callback at a time is asked for, as a sign of being shown, so that callbacks do not
// pile up in the compositor while it is not.
//
// Mesa's swap waits until the compositor has answered a sync it sent with the swap before,
// deaf to signals; a compositor that has stopped answering (stopped, or stuck) would hold the
// loop there. A hidden window's compositor still answers. So a sync of the window's own follows
// each swap, and answers in order after Mesa's: until it is answered, frames are drawn but not
// handed over.
void ofAppWaylandWindow::swapBuffers() {
    if (syncCallback)
        return;
    if (!frameCallback) {
        frameCallback = wl_surface_frame(surface);
        wl_callback_add_listener(frameCallback, &frameListener, this);
    }
    if (!eglSwapBuffers(eglDisplay, eglSurface) && wl_display_get_error(display) != 0)
        connectionFailed();
    swapped = true;
    syncCallback = wl_display_sync(display);
    wl_callback_add_listener(syncCallback, &syncListener, this);
}

void ofAppWaylandWindow::setWindowShape(int w, int h) {
    wantedWidth = w;
    wantedHeight = h;
    applyGeometry();
}

// Always off: a swap that waited for the compositor would stall the loop while the window is
// hidden. The loop's own pacing keeps the rate.
void ofAppWaylandWindow::setVerticalSync(bool) {}
