/*
 * Finds the compositor's socket, connects to it, binds the globals it announces and carries events
 * and requests over the connection. connect() comes first, then bindGlobals(), whose roundtrips
 * fill the members through onGlobal(); the listeners get the WaylandDisplay back as their data
 * pointer. After that readAvailable() and wait() take events off the socket, dispatch() runs the
 * listeners for those queued, and flush() sends requests. Errors on the way end in failed(), which
 * works from the file-wide connection pointer, so one display at a time is assumed.
 */
#include "waylandDisplay.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "baseWindow.h"
#include "fault.h"
#include "fractional-scale-v1-client.h"
#include "linux/loopThread.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// The fault paths are reached from anywhere, without a display at hand.
wl_display* connection = nullptr;

// libwayland's own reports of what went wrong, which failed() says in one line instead.
void quietLog(const char*, va_list) {}

WaylandDisplay& displayOf(void* data) {
    return *static_cast<WaylandDisplay*>(data);
}

const wl_registry_listener registryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        displayOf(data).onGlobal(registry, name, interface, version);
    },
    [](void* data, wl_registry*, uint32_t name) { displayOf(data).onGlobalRemove(name); },
};

// The slots go by position: geometry, mode, done, scale, name, description. libwayland aborts on
// an event whose slot is null, so the ignored ones are empty functions.
const wl_output_listener outputListener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t) {},
    [](void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
        // An output may list modes it is not using; their sizes must not replace the current one.
        if (flags & WL_OUTPUT_MODE_CURRENT)
            displayOf(data).onOutputMode(output, width, height);
    },
    [](void*, wl_output*) {},
    [](void* data, wl_output* output, int32_t scale) {
        displayOf(data).onOutputScale(output, scale);
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

// The compositor pings to learn whether a client still answers.
const xdg_wm_base_listener wmBaseListener = {
    [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

} // namespace

// With WAYLAND_DISPLAY unset and XDG_RUNTIME_DIR=/run/user/1000, the path looked at is
// /run/user/1000/wayland-0. An absolute WAYLAND_DISPLAY is taken as it stands and needs no
// XDG_RUNTIME_DIR.
std::unique_ptr<WaylandDisplay> WaylandDisplay::connect(std::string& missed) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name && !*name)
        return nullptr;
    std::string socket = name ? name : "wayland-0";
    if (socket[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) {
            if (name)
                missed = "WAYLAND_DISPLAY (" + socket + ") is in XDG_RUNTIME_DIR, which is not set";
            return nullptr;
        }
        socket = std::string(runtime) + "/" + socket;
    }
    struct stat status {};
    // Looked at before connecting, to tell a socket that is missing (null, and the caller can fall
    // back) from one that refuses, which is fatal below.
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        if (name)
            missed = "no Wayland compositor at " + socket + " (WAYLAND_DISPLAY)";
        return nullptr;
    }
    wl_log_set_handler_client(quietLog);
    // Given name rather than socket: libwayland resolves a null or relative name by the same
    // rules, and socket serves the check and the messages.
    wl_display* display = wl_display_connect(name);
    if (!display)
        ofFail("cannot connect to the Wayland compositor at %s (%s)", socket.c_str(),
               std::strerror(errno));
    return std::make_unique<WaylandDisplay>(display);
}

WaylandDisplay::WaylandDisplay(wl_display* d) : display(d) {
    connection = display;
}

WaylandDisplay::~WaylandDisplay() {
    if (ofDisplayLost())
        return;
    // Seats go first, while the compositor, shm and keyboard context behind seatContext still
    // exist. Every proxy has to go before wl_display_disconnect, which frees the display they
    // belong to.
    seats.clear();
    icon.destroy();
    activation.destroy();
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
    // A later failed() then finds null, takes the error as 0 and leaves the freed display alone.
    connection = nullptr;
}

// The connection broke, or the compositor refused a request and closed it.
void WaylandDisplay::failed() {
    // EPROTO means the compositor sent a protocol error, whose details can be asked for; any other
    // error, or no connection, is reported as a loss. The lines after that report rely on
    // ofLoseDisplay not returning.
    const int error = connection ? wl_display_get_error(connection) : 0;
    if (error != EPROTO)
        ofLoseDisplay("lost the connection to the Wayland compositor");
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    // Error codes are numbered per interface, so the code means little without the interface's
    // name.
    const uint32_t code = wl_display_get_protocol_error(connection, &interface, &id);
    ofLoseDisplay("the Wayland compositor refused a request: %s error %u",
                  interface ? interface->name : "unknown", code);
}

void WaylandDisplay::bindGlobals() {
    // Made ahead of the registry, because seats are built from seatContext during the roundtrips.
    seatContext.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!seatContext.xkb)
        ofFail("xkbcommon cannot make a keyboard context");
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    // The first roundtrip brings the announcements, which onGlobal() binds; the second brings the
    // first events of the objects just bound, such as the outputs' modes and scales.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0)
        failed();
    // Besides these two and xdg_wm_base, globals are optional: the program goes on without them.
    if (!compositor || !shm)
        ofFail("the Wayland compositor offers no wl_compositor or wl_shm");
    if (!wmBase)
        ofFail("the Wayland compositor offers no xdg-shell (xdg_wm_base)");
    seatContext.compositor = compositor;
    // Set only here, so seats bound during the roundtrips are built before shm is in the context.
    seatContext.shm = shm;
}

// Runs for each global, at startup and for those that appear later; an interface no branch knows
// is ignored. bind takes the lower of the offered version and the highest handled here:
// wl_compositor offered at 6 is bound at 4, offered at 3 at 3. activation.offer() binds its own
// global within the condition, hence the empty body.
void WaylandDisplay::onGlobal(wl_registry* r, uint32_t name, const char* interface,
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
        // Version 6 says when nobody sees a toplevel; the listeners take every event up to it.
        wmBase = static_cast<xdg_wm_base*>(
            bind(&xdg_wm_base_interface,
                 std::min(6u, static_cast<uint32_t>(xdg_wm_base_interface.version))));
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
        // The name is kept because the registry's removal event carries nothing else to find the
        // output by.
        outputList.push_back({output, name});
        outputs.add(output);
    } else if (icon.offer(r, name, interface, version)) {
    } else if (activation.offer(r, name, interface, version)) {
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        const uint32_t bound = std::min(version, 8u);
        auto* seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, bound));
        seats.push_back(std::make_unique<WaylandSeat>(seat, name, bound, seatContext));
    }
}

// Seats and outputs come and go while the program runs; the rest it could not do without.
void WaylandDisplay::onGlobalRemove(uint32_t name) {
    // Erasing the unique_ptr destroys the seat. Names are unique among live globals, so one
    // removal takes away either a seat or an output.
    seats.erase(std::remove_if(seats.begin(), seats.end(),
                               [name](const auto& seat) { return seat->name() == name; }),
                seats.end());
    for (auto it = outputList.begin(); it != outputList.end(); ++it) {
        if (it->name == name) {
            outputs.remove(it->output);
            // The release request exists from wl_output version 3 on; an older object can only be
            // dropped on the client's side.
            if (wl_output_get_version(it->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
                wl_output_release(it->output);
            else
                wl_output_destroy(it->output);
            // This invalidates the iterator, so the loop must stop here.
            outputList.erase(it);
            scaleChanged = true;
            break;
        }
    }
}

void WaylandDisplay::onOutputMode(wl_output* output, int width, int height) {
    outputs.setSize(output, width, height);
    scaleChanged = true;
}

void WaylandDisplay::onOutputScale(wl_output* output, int scale) {
    outputs.setScale(output, scale);
    scaleChanged = true;
}

void WaylandDisplay::rescaleCursors(int scale) {
    // Stored before the seats are told, and kept in the context so that a seat plugged in later
    // starts from it too.
    seatContext.cursorScale = scale;
    for (const auto& seat : seats)
        seat->rescaleCursor();
}

// At the seat versions bound here the compositor sends a held key once and leaves repeating to the
// client, so this has to be called regularly.
void WaylandDisplay::repeatKeys(clock::time_point now) {
    for (const auto& seat : seats)
        seat->repeatKeys(now);
}

// Runs listeners for events already read and queued; it neither reads the socket nor blocks.
void WaylandDisplay::dispatch() {
    if (wl_display_dispatch_pending(display) < 0)
        failed();
}

// All the socket holds, however many reads that takes (libwayland reads 4 KB at a time): the
// loop reads once a frame, and what it left there would add up until the compositor, finding
// the socket full, disconnected the program.
void WaylandDisplay::readAvailable() {
    for (;;) {
        // wl_display_prepare_read refuses while events are still queued, so they are dispatched
        // until it agrees. From then on each path must either read or cancel, or other threads
        // reading this display would wait for it.
        while (wl_display_prepare_read(display) != 0)
            dispatch();
        pollfd socket{wl_display_get_fd(display), POLLIN, 0};
        // A timeout of 0 only asks. Nothing to read and an interrupted poll both end the call,
        // with the prepared read given back.
        if (poll(&socket, 1, 0) <= 0) {
            wl_display_cancel_read(display);
            return;
        }
        if (wl_display_read_events(display) < 0)
            failed();
        dispatch();
    }
}

void WaylandDisplay::flush() {
    // EAGAIN means the socket is full: the rest stays in libwayland's buffer for a later flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN)
        failed();
}

void WaylandDisplay::wait(clock::time_point deadline) {
    // Events are already queued, so there is no sleeping: the caller has to dispatch them. What is
    // read further down is likewise only queued, not dispatched.
    if (wl_display_prepare_read(display) != 0)
        return;
    short events = POLLIN;
    // Requests go out before the sleep, or the compositor could not answer what it has not seen.
    if (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(display);
            failed();
        }
        // Some requests did not fit, so room in the socket ends the wait as well, and the next
        // flush can send them.
        events |= POLLOUT;
    }
    pollfd socket{wl_display_get_fd(display), events, 0};
    linuxWaitOnSocket(socket, deadline);
    // Errors and hang-ups are read too, so that wl_display_read_events reports them and failed()
    // is reached.
    if (socket.revents & (POLLIN | POLLERR | POLLHUP)) {
        if (wl_display_read_events(display) < 0)
            failed();
    } else {
        // The deadline passed, a request to end came or only writing became possible: there is
        // nothing to read, and the prepared read must be given up.
        wl_display_cancel_read(display);
    }
}
