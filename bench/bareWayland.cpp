// The same scene as springchain drawn with nothing but wayland-client, xdg-shell, EGL and the
// same driver, paced the same way: what is left over on Wayland when the toolkit is taken
// away. Escape or the compositor's close ends it.

#include <EGL/egl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include "bareScene.h"
#include "xdg-shell-client-protocol.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Ends the process on the spot, without running the teardown at the end of main. Being noreturn,
// it lets callers use a pointer straight after the null check that guards it.
[[noreturn]] void fail(const char* message) {
    std::fprintf(stderr, "bareWayland: %s\n", message);
    std::exit(1);
}

// What the listeners below fill in.
struct State {
    // One State lives in main and its address goes to the listeners as their data pointer, so it
    // has to outlive the last dispatch. The two globals main insists on stay null when the
    // compositor does not announce them.
    wl_compositor* compositor = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // The first gates the EGL setup in main until the surface has had its first configure; the
    // second ends the frame loop the next time its condition is tested.
    bool configured = false, closed = false;
    // Surface coordinates in whole pixels. Until the pointer first enters, the discs are drawn
    // toward (0, 0).
    float targetX = 0, targetY = 0;
};

// Called for each global the compositor announces, while main waits in its roundtrip. The seat is
// bound at the lower of its announced version and 5, as binding above the announced version is a
// protocol error: announced 9 binds 5, announced 3 binds 3. Further seats are ignored.
void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    State& s = *static_cast<State*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        s.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        s.wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s.seat)
        s.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
}
// Empty, but the slot must be filled: libwayland aborts when an event arrives for a null listener
// entry. The other empty handlers below are there for the same reason.
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// A compositor may treat a client that leaves pings unanswered as hung. The answer is only queued
// here and goes out with a later flush.
void onPing(void*, xdg_wm_base* wmBase, uint32_t serial) {
    xdg_wm_base_pong(wmBase, serial);
}
const xdg_wm_base_listener wmBaseListener{onPing};

// The acknowledgement has to come before the commit that answers this configure; here that is the
// next buffer swap. Later configures pass through here as well, and setting the flag again changes
// nothing.
void onSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<State*>(data)->configured = true;
}
const xdg_surface_listener surfaceListener{onSurfaceConfigure};

// The window keeps to 200x200 whatever size is offered.
void onToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
// Only raises a flag, so that nothing is destroyed in the middle of a dispatch; main tears down
// after its loop.
void onToplevelClose(void* data, xdg_toplevel*) {
    static_cast<State*>(data)->closed = true;
}
void onToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void onToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener{onToplevelConfigure, onToplevelClose, onToplevelBounds,
                                             onToplevelCapabilities};

void onPointerEnter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    State& s = *static_cast<State*>(data);
    s.targetX = static_cast<float>(wl_fixed_to_int(x));
    s.targetY = static_cast<float>(wl_fixed_to_int(y));
}
// The target stays where the pointer was last seen, and the discs go on settling there.
void onPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void onPointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    State& s = *static_cast<State*>(data);
    s.targetX = static_cast<float>(wl_fixed_to_int(x));
    s.targetY = static_cast<float>(wl_fixed_to_int(y));
}
void onPointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onPointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void onPointerFrame(void*, wl_pointer*) {}
void onPointerAxisSource(void*, wl_pointer*, uint32_t) {}
void onPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void onPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void onPointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
// By name: libwayland 1.22 and later add slots for events of versions newer than the seat's.
const wl_pointer_listener pointerListener = [] {
    wl_pointer_listener table{};
    table.enter = onPointerEnter;
    table.leave = onPointerLeave;
    table.motion = onPointerMotion;
    table.button = onPointerButton;
    table.axis = onPointerAxis;
    table.frame = onPointerFrame;
    table.axis_source = onPointerAxisSource;
    table.axis_stop = onPointerAxisStop;
    table.axis_discrete = onPointerAxisDiscrete;
    table.axis_value120 = onPointerAxisValue120;
    return table;
}();

// The descriptor belongs to the receiver, so each keymap event would leak one if it were not
// closed. The keymap itself is not needed, because onKey compares raw key codes.
void onKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}
void onKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void onKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
// Evdev key codes, whatever the layout: Escape is Escape on every keymap.
void onKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    // Only the press counts. It raises the same flag as the compositor's close, so both leave
    // through one teardown.
    if (key == KEY_ESC && state == WL_KEYBOARD_KEY_STATE_PRESSED)
        static_cast<State*>(data)->closed = true;
}
void onModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboardListener{onKeymap, onKeyboardEnter, onKeyboardLeave,
                                            onKey,    onModifiers,     onRepeatInfo};

// The compositor sends this again when the seat's devices change; the null checks keep a repeat
// from creating a second pointer or keyboard. Each listener is attached before control returns to
// the dispatcher, so no event of the new object is missed.
void onCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    State& s = *static_cast<State*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !s.pointer) {
        s.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s.pointer, &pointerListener, &s);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !s.keyboard) {
        s.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s.keyboard, &keyboardListener, &s);
    }
}
void onSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{onCapabilities, onSeatName};

// Asleep to the deadline, as the toolkit is while its window can be seen, deaf to the socket;
// then everything the compositor sent meanwhile is read and dispatched, to the end.
void sleepThenRead(wl_display* display, clock_type::time_point deadline) {
    // Requests still in the client's buffer, such as a queued pong, would otherwise sit there
    // through the sleep.
    wl_display_flush(display);
    const auto now = clock_type::now();
    if (now < deadline) {
        // Split into seconds and remainder for timespec: 12.5 ms left gives 12500000 ns, so 0 s
        // and 12500000 ns.
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
        const timespec timeout{static_cast<time_t>(ns / 1000000000),
                               static_cast<long>(ns % 1000000000)};
        // With no descriptors this is a plain sleep with nanosecond resolution. A signal may cut
        // it short, which does no harm: main tests the deadline again and comes back.
        ppoll(nullptr, 0, &timeout, nullptr);
    }
    for (;;) {
        // Preparing to read fails while events are still queued, so these are dispatched first.
        // Once it succeeds, the read must be either carried out or cancelled.
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                fail("lost the connection to the Wayland compositor");
        // A zero timeout only asks whether data is waiting; the sleeping was done above.
        pollfd connection{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&connection, 1, 0) <= 0 || !(connection.revents & POLLIN)) {
            wl_display_cancel_read(display);
            break;
        }
        // This only moves events from the socket to the queue. Their handlers run in the next
        // pass, which then looks at the socket again.
        if (wl_display_read_events(display) != 0)
            fail("lost the connection to the Wayland compositor");
    }
    if (wl_display_dispatch_pending(display) < 0)
        fail("lost the connection to the Wayland compositor");
}

} // namespace

int main() {
    wl_display* const display = wl_display_connect(nullptr);
    if (!display)
        fail("cannot connect to the Wayland compositor named by WAYLAND_DISPLAY");
    State s;
    wl_registry* const registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &s);
    // Blocks until the compositor has handled the registry request, so onGlobal has seen the
    // announced globals before the pointers are tested.
    wl_display_roundtrip(display);
    if (!s.compositor || !s.wmBase)
        fail("the compositor offers no wl_compositor or xdg_wm_base");
    xdg_wm_base_add_listener(s.wmBase, &wmBaseListener, &s);
    // A seat is optional: without one the scene still runs, its target fixed at (0, 0), and the
    // compositor's close is what ends it.
    if (s.seat)
        wl_seat_add_listener(s.seat, &seatListener, &s);

    wl_surface* const surface = wl_compositor_create_surface(s.compositor);
    xdg_surface* const shellSurface = xdg_wm_base_get_xdg_surface(s.wmBase, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, &s);
    xdg_toplevel* const toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &s);
    xdg_toplevel_set_app_id(toplevel, "bareWayland");
    // A fixed size, which tiling compositors float, as the toolkit's window asks.
    xdg_toplevel_set_min_size(toplevel, 200, 200);
    xdg_toplevel_set_max_size(toplevel, 200, 200);
    // This commit carries no buffer on purpose: it asks for the first configure, and xdg-shell
    // forbids attaching a buffer before that is acknowledged. Hence the wait below, ahead of any
    // EGL drawing.
    wl_surface_commit(surface);
    while (!s.configured)
        if (wl_display_dispatch(display) < 0)
            fail("lost the connection to the Wayland compositor");

    const EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    // EGL's default API is OpenGL ES; without the bind, the context created below would not offer
    // the fixed-function calls the scene makes.
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API))
        fail("no EGL with desktop OpenGL on this compositor");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       1,
                                       EGL_GREEN_SIZE,
                                       1,
                                       EGL_BLUE_SIZE,
                                       1,
                                       EGL_ALPHA_SIZE,
                                       1,
                                       EGL_DEPTH_SIZE,
                                       1,
                                       EGL_NONE};
    EGLConfig config{};
    EGLint configs = 0;
    // The sizes of 1 are minimums. The call can succeed with no match at all, so the count is
    // tested too.
    if (!eglChooseConfig(egl, configAttributes, &config, 1, &configs) || configs < 1)
        fail("no RGBA EGL configuration with depth");
    wl_egl_window* const window = wl_egl_window_create(surface, 200, 200);
    const EGLSurface eglSurface =
        eglCreateWindowSurface(egl, config, reinterpret_cast<EGLNativeWindowType>(window), nullptr);
    const EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, nullptr);
    if (eglSurface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(egl, eglSurface, eglSurface, context))
        fail("no OpenGL context");
    // Paced by the deadlines below alone, not by the compositor's frame callbacks.
    eglSwapInterval(egl, 0);

    // Needs the context made current above.
    BareScene scene;
    const auto period = std::chrono::milliseconds(20);
    // Already due, so the first frame is drawn without a sleep.
    auto deadline = clock_type::now();
    while (!s.closed) {
        if (clock_type::now() < deadline) {
            // Going round again tests closed before drawing, so an Escape or close read here ends
            // the loop without another frame, and a motion read here is used by the next one.
            sleepThenRead(display, deadline);
            continue;
        }

        scene.draw(s.targetX, s.targetY);
        if (!eglSwapBuffers(egl, eglSurface))
            fail("lost the connection to the Wayland compositor");

        // Absolute deadlines, restarted after an overrun, as the toolkit does.
        deadline += period;
        // A frame due at 100 ms and done at 105 leaves the next at 120. Done at 125, 120 has
        // passed, so the next is due at 145 and missed frames are not made up in a burst.
        if (clock_type::now() >= deadline)
            deadline = clock_type::now() + period;
    }
    // Released in reverse order of dependence: the EGL surface before the native window it wraps,
    // and EGL before the connection it talks through.
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl, context);
    eglDestroySurface(egl, eglSurface);
    wl_egl_window_destroy(window);
    eglTerminate(egl);
    wl_display_disconnect(display);
    return 0;
}
