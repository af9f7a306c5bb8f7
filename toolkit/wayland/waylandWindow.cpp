#include "waylandWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <libdecor.h>
#include <wayland-client.h>

#include "fault.h"
#include "fractional-scale-v1-client.h"
#include "input.h"
#include "linux/linuxWindow.h"
#include "linux/loopThread.h"
#include "process.h"
#include "rasteriserThreads.h"
#include "viewporter-client.h"
#include "window.h"
#include "windowScale.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

ofAppWaylandWindow& windowOf(void* data) {
    return *static_cast<ofAppWaylandWindow*>(data);
}

// Filled in by name: libwayland 1.22 and later add slots for events of versions newer than the
// compositor is bound at, which stay empty.
const wl_surface_listener surfaceListener = [] {
    wl_surface_listener table{};
    table.enter = [](void* data, wl_surface*, wl_output* output) {
        windowOf(data).onSurfaceEnter(output);
    };
    table.leave = [](void* data, wl_surface*, wl_output* output) {
        windowOf(data).onSurfaceLeave(output);
    };
    return table;
}();

const xdg_surface_listener xdgSurfaceListener = {
    [](void* data, xdg_surface*, uint32_t serial) { windowOf(data).onXdgSurfaceConfigure(serial); },
};

const xdg_toplevel_listener toplevelListener = {
    [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
        windowOf(data).onConfigureSize(width, height);
        windowOf(data).onConfigureStates(states);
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
    // Inside libdecor's dispatch: the loop ends the program once it has returned.
    table.error = [](libdecor*, libdecor_error, const char* message) {
        ofFault("the window's decorations cannot be made: %s", message);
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

// xdg-shell's state of a toplevel nobody can see, from version 6 on: given by number, as older
// protocol headers do not name it.
constexpr uint32_t suspendedState = 9;

// How many of the program's frames may pass with the last one's frame callback unanswered before
// the window is taken to be unseen: a compositor sends none for a surface it does not show.
constexpr int framesUnansweredWhenUnseen = 3;

} // namespace

std::unique_ptr<ofAppBaseWindow> waylandConnect(std::string& missed) {
    std::unique_ptr<WaylandDisplay> display = WaylandDisplay::connect(missed);
    if (!display)
        return nullptr;
    return std::make_unique<ofAppWaylandWindow>(std::move(display));
}

ofAppWaylandWindow::ofAppWaylandWindow(std::unique_ptr<WaylandDisplay> d) : display(std::move(d)) {}

// The process ends without it; it is here for a window that is done with early.
ofAppWaylandWindow::~ofAppWaylandWindow() {
    if (ofDisplayLost())
        return;
    egl.close();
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
}

void ofAppWaylandWindow::onSurfaceEnter(wl_output* output) {
    display->outputs.enter(output);
    display->scaleChanged = true;
}

void ofAppWaylandWindow::onSurfaceLeave(wl_output* output) {
    display->outputs.leave(output);
    display->scaleChanged = true;
}

void ofAppWaylandWindow::onPreferredScale(uint32_t scale120) {
    preferredScale120 = scale120;
    display->scaleChanged = true;
}

// A size from the compositor (0 leaves it to the window) is the window's from then on, as a
// window manager's resize is on X, until the app asks for another.
void ofAppWaylandWindow::onConfigureSize(int w, int h) {
    if (w > 0 && h > 0) {
        wantedWidth = w;
        wantedHeight = h;
    }
}

void ofAppWaylandWindow::onConfigureStates(const wl_array* states) {
    configuredSuspended = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof *state; ++i)
        configuredSuspended |= state[i] == suspendedState;
}

void ofAppWaylandWindow::onXdgSurfaceConfigure(uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface, serial);
    configured = true;
    suspended = configuredSuspended;
    seenAgain();
}

// A configure, a frame callback or input: drawn again from the next frame, unless suspended,
// until the callbacks stop again.
void ofAppWaylandWindow::seenAgain() {
    framesUnanswered = 0;
    ofSetWindowVisible(!suspended);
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
    seenAgain();
}

// The decorations' surfaces are synchronised with the window's: they show once it commits.
void ofAppWaylandWindow::onLibdecorCommit() {
    wl_surface_commit(surface);
}

void ofAppWaylandWindow::onFrameDone() {
    wl_callback_destroy(frameCallback);
    frameCallback = nullptr;
    seenAgain();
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
    display->bindGlobals();
    surface = wl_compositor_create_surface(display->compositor);
    wl_surface_add_listener(surface, &surfaceListener, this);
    display->seatContext.surface = surface;
    if (display->fractionalScaleManager && display->viewporter) {
        fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(
            display->fractionalScaleManager, surface);
        wp_fractional_scale_v1_add_listener(fractionalScale, &fractionalScaleListener, this);
        viewport = wp_viewporter_get_viewport(display->viewporter, surface);
    }
    openToplevel(screenMode != OF_WINDOW);
    if (ofFaulted())
        return;
    applyGeometry();
    openGL();
    linuxTightenTimerSlack();
    linuxCheckLeaksBeforeTeardown();
}

// The title is left empty: compositors and task bars name the window by its app id,
// the program's name.
void ofAppWaylandWindow::openToplevel(bool fullScreen) {
    if (display->decorationManager) {
        xdgSurface = xdg_wm_base_get_xdg_surface(display->wmBase, surface);
        xdg_surface_add_listener(xdgSurface, &xdgSurfaceListener, this);
        toplevel = xdg_surface_get_toplevel(xdgSurface);
        xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
        xdg_toplevel_set_app_id(toplevel, ofProgramName());
        xdg_toplevel_set_title(toplevel, "");
        decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(display->decorationManager,
                                                                        toplevel);
        zxdg_toplevel_decoration_v1_set_mode(decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        if (fullScreen)
            xdg_toplevel_set_fullscreen(toplevel, nullptr);
        display->icon.set(display->shm, toplevel);
        wl_surface_commit(surface);
    } else {
        // Compositors that leave decorations to their clients (GNOME's, weston) get libdecor's:
        // a title bar with a close button around the same content.
        decor = libdecor_new(display->display, &decorInterface);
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
        display->icon.set(display->shm, libdecor_frame_get_xdg_toplevel(frame));
    }
    // No buffer may be attached before the first configure.
    while (!configured && !ofFaulted())
        if (wl_display_dispatch(display->display) < 0)
            WaylandDisplay::failed();
}

void ofAppWaylandWindow::openGL() {
    const ofRasteriserThreads threads;
    egl.open(display->display);
    egl.makeSurface(surface, ofScaledPixels(width, pixelScale), ofScaledPixels(height, pixelScale));
}

// The size and scale that frames are drawn at, from what the app asked for and what the
// compositor said since. The buffer follows at the next frame: its new size is taken when
// drawing starts, its scale committed with it.
void ofAppWaylandWindow::applyGeometry() {
    const int w = std::max(wantedWidth, 1);
    const int h = std::max(wantedHeight, 1);
    const bool resized = w != width || h != height;
    bool rescaled = false;
    if (display->scaleChanged || pixelScale == 0 || resized) {
        display->scaleChanged = false;
        const float scale = scaleFor(w, h);
        if (scale != pixelScale) {
            pixelScale = scale;
            gl.setPixelScale(pixelScale);
            display->rescaleCursors(viewport ? static_cast<int>(std::ceil(scale)) : bufferScale);
            rescaled = true;
        }
    }
    if (!resized && !rescaled)
        return;
    width = w;
    height = h;
    const int pixelWidth = ofScaledPixels(width, pixelScale);
    const int pixelHeight = ofScaledPixels(height, pixelScale);
    if (egl.hasSurface() && !swapped) {
        // Mesa's software driver takes a new size at the next swap, too late for the first
        // frame, which follows the app's setup: until then the surface is made again instead.
        egl.makeSurface(surface, pixelWidth, pixelHeight);
    } else if (egl.hasSurface()) {
        egl.resize(pixelWidth, pixelHeight);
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

// The outputs' scale, or the compositor's preferred one where it offers fractional scales, kept
// to the rule every platform keeps: fitted to the smallest output the window is on. Without a
// viewport the buffer's scale must be a whole number, so a fitted one is taken down to one.
float ofAppWaylandWindow::scaleFor(int w, int h) {
    const bool fractional = viewport && preferredScale120;
    const int outputScale = display->outputs.scale();
    char source[64];
    if (fractional)
        std::snprintf(source, sizeof source, "preferred scale %u/120", preferredScale120);
    else
        std::snprintf(source, sizeof source, "wl_output.scale %d", outputScale);
    const auto [outputWidth, outputHeight] = display->outputs.size();
    const double scale = ofWindowScale(fractional ? preferredScale120 / 120.0 : outputScale, source,
                                       w, h, outputWidth, outputHeight);
    bufferScale = std::max(1, static_cast<int>(std::floor(scale)));
    return viewport ? static_cast<float>(scale) : static_cast<float>(bufferScale);
}

// Everything the compositor sent since the last poll: its answers to the last frame, pings and
// input, which waited in the socket, and the held keys' repeats due by now.
void ofAppWaylandWindow::pollEvents() {
    display->dispatch();
    display->readAvailable();
    display->repeatKeys(clock::now());
    if (display->seatContext.inputCame) {
        display->seatContext.inputCame = false;
        seenAgain();
    }
    applyGeometry();
    display->flush();
}

// Deaf to the socket: a socket too full to take the requests (a compositor that has stopped
// reading) keeps them for the next flush rather than waking the loop when it drains.
void ofAppWaylandWindow::sleepUntil(clock::time_point deadline) {
    display->flush();
    linuxSleepUntil(deadline);
}

// Unseen, it wakes for the compositor's events, so that a window shown again draws at once.
void ofAppWaylandWindow::waitEvents(clock::time_point deadline) {
    display->wait(deadline);
}

// Frames are drawn and committed at the loop's own rate while the compositor shows them. One
// frame callback at a time is asked for, as the sign of being shown: when the last frame's is
// still unanswered some frames on, or the compositor says the window is suspended, the window
// is unseen, and nothing more is drawn until a callback or a configure comes.
//
// Mesa's swap waits until the compositor has answered a sync it sent with the swap before,
// deaf to signals; a compositor that has stopped answering (stopped, or stuck) would hold the
// loop there. A hidden window's compositor still answers. So a sync of the window's own follows
// each swap, and answers in order after Mesa's: until it is answered, frames are drawn but not
// handed over.
void ofAppWaylandWindow::swapBuffers() {
    if (frameCallback && ++framesUnanswered >= framesUnansweredWhenUnseen) {
        ofSetWindowVisible(false);
        return;
    }
    if (syncCallback)
        return;
    if (!frameCallback) {
        frameCallback = wl_surface_frame(surface);
        wl_callback_add_listener(frameCallback, &frameListener, this);
    }
    if (!egl.swap() && wl_display_get_error(display->display) != 0)
        WaylandDisplay::failed();
    // The window the launcher's token was for exists from its first picture on.
    if (!swapped)
        display->activation.activate(surface);
    swapped = true;
    syncCallback = wl_display_sync(display->display);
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
