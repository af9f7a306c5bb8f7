// A launcher of the tests' own, as a dock or a menu is one: tokenLauncher APP_ID. Its window, a
// plain magenta toplevel, waits for a button press in it, the user's click on a launcher's
// button; then it asks the compositor for an activation token with that press's serial and
// seat, its own surface and the app id of the program it launches, prints the token on a line
// of its own, and stays, its window up and answering, until it is ended. KWin grants a real
// token only to the client whose window is active, and wlroots only with a serial it sent that
// client. One line on stderr and status 1 if it cannot.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// Connects to the compositor, shows one window and trades the first button press in it for an
// activation token. Control stays in main, which sends requests and then blocks in dispatchUntil
// on one flag after another: configured, pressed, tokenDone. The listeners run only inside main's
// roundtrip and dispatch calls, and hand over what they receive through the one Launcher whose
// address they get as data. Each stage needs the one before it: globals, configured window,
// buffer, press, token.
constexpr int width = 160, height = 120;
// Laid out as 0xAARRGGBB to match the buffer's ARGB8888 format: alpha ff makes it opaque.
constexpr uint32_t magenta = 0xffff00ff;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "tokenLauncher: %s\n", why.c_str());
    std::exit(1);
}

// The globals stay null when the compositor does not offer them, which main checks. The three
// flags only ever go from false to true.
struct Launcher {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    xdg_activation_v1* activation = nullptr;
    wl_surface* surface = nullptr;
    bool configured = false;
    uint32_t pressSerial = 0;
    bool pressed = false;
    std::string token;
    bool tokenDone = false;
};

Launcher& of(void* data) {
    return *static_cast<Launcher*>(data);
}

// Filled in by name, so an event not set here stays null, and libwayland aborts when one without a
// handler arrives. The seat's version cap in global keeps later events away.
const wl_pointer_listener pointerListener = [] {
    wl_pointer_listener table{};
    table.enter = [](void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {};
    table.leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {};
    table.motion = [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {};
    table.button = [](void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t,
                      uint32_t state) {
        // Any button counts, but only the first press: later ones must not replace the serial that
        // main sends.
        if (state == WL_POINTER_BUTTON_STATE_PRESSED && !of(data).pressed) {
            of(data).pressSerial = serial;
            of(data).pressed = true;
        }
    };
    table.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
    table.frame = [](void*, wl_pointer*) {};
    table.axis_source = [](void*, wl_pointer*, uint32_t) {};
    table.axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {};
    table.axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {};
    return table;
}();

const wl_seat_listener seatListener = {
    [](void* data, wl_seat* seat, uint32_t capabilities) {
        Launcher& l = of(data);
        // Capabilities can be announced again, so the null check prevents a second pointer and
        // doubled events.
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !l.pointer) {
            l.pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(l.pointer, &pointerListener, data);
        }
    },
    [](void*, wl_seat*, const char*) {},
};

// An unanswered ping lets the compositor treat the window as hung, so main keeps dispatching even
// after printing.
const xdg_wm_base_listener wmBaseListener = {
    [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const xdg_surface_listener xdgSurfaceListener = {
    [](void* data, xdg_surface* surface, uint32_t serial) {
        // A configure must be acknowledged before the commit that attaches the first buffer.
        xdg_surface_ack_configure(surface, serial);
        of(data).configured = true;
    },
};

// Suggested sizes and close requests are ignored: the window stays 160x120 and closing it does not
// end the program.
const xdg_toplevel_listener toplevelListener = {
    [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    [](void*, xdg_toplevel*) {},
    [](void*, xdg_toplevel*, int32_t, int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

const xdg_activation_token_v1_listener tokenListener = {
    [](void* data, xdg_activation_token_v1*, const char* token) {
        // Copied into the string because the event's argument is valid only during this call.
        of(data).token = token;
        of(data).tokenDone = true;
    },
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    Launcher& l = of(data);
    // Binding above the offered version is a protocol error, so the lower one is taken: with a
    // highest of 5, an offer of 9 binds 5 and an offer of 3 binds 3.
    const auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry, name, type, version < highest ? version : highest);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        l.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        l.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        l.wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(l.wmBase, &wmBaseListener, data);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !l.seat) {
        // Only the first seat is bound, so the press serial and the seat sent with it belong
        // together. pointerListener covers the pointer events up to version 5.
        l.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(l.seat, &seatListener, data);
    } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        l.activation = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
    }
}

const wl_registry_listener registryListener{global, [](void*, wl_registry*, uint32_t) {}};

wl_buffer* magentaBuffer(wl_shm* shm) {
    // Four bytes a pixel: 160 * 4 = 640 a row, 640 * 120 = 76800 in all.
    const int stride = width * 4, bytes = stride * height;
    const int fd = memfd_create("tokenLauncher", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, bytes) != 0)
        fail("no shared memory");
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        fail("no shared memory");
    auto* pixels = static_cast<uint32_t*>(memory);
    for (int i = 0; i < width * height; ++i)
        pixels[i] = magenta;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, bytes);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // pool was requested, so both can go.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// done must be a reference: a listener changes it during dispatch, and a copy would never turn
// true. wl_display_dispatch also sends pending requests before it waits.
void dispatchUntil(wl_display* display, const bool& done, const char* what) {
    while (!done)
        if (wl_display_dispatch(display) < 0)
            fail(std::string("the compositor closed the connection while ") + what);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        fail("usage: tokenLauncher APP_ID");
    wl_display* const display = wl_display_connect(nullptr);
    if (!display)
        fail("cannot connect to the compositor");
    Launcher l;
    wl_registry* const registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &l);
    // The first roundtrip brings the globals, which are bound as they arrive; the second brings
    // the first events of the bound objects, such as the seat's capabilities.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    if (!l.compositor || !l.shm || !l.wmBase || !l.seat)
        fail("the compositor lacks wl_compositor, wl_shm, xdg_wm_base or wl_seat");
    if (!l.activation)
        fail("the compositor offers no xdg_activation_v1");

    l.surface = wl_compositor_create_surface(l.compositor);
    xdg_surface* const xdgSurface = xdg_wm_base_get_xdg_surface(l.wmBase, l.surface);
    xdg_surface_add_listener(xdgSurface, &xdgSurfaceListener, &l);
    xdg_toplevel* const toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, &l);
    xdg_toplevel_set_app_id(toplevel, "tokenLauncher");
    xdg_toplevel_set_title(toplevel, "tokenLauncher");
    // This commit has no buffer on purpose: it asks for the first configure, and attaching a
    // buffer before that is a protocol error.
    wl_surface_commit(l.surface);
    dispatchUntil(display, l.configured, "configuring the window");
    wl_surface_attach(l.surface, magentaBuffer(l.shm), 0, 0);
    wl_surface_damage(l.surface, 0, 0, width, height);
    wl_surface_commit(l.surface);
    dispatchUntil(display, l.pressed, "waiting for a press");

    xdg_activation_token_v1* const token = xdg_activation_v1_get_activation_token(l.activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, &l);
    // Serial, surface and app id must all be set before the commit, which asks for the token.
    xdg_activation_token_v1_set_serial(token, l.pressSerial, l.seat);
    xdg_activation_token_v1_set_surface(token, l.surface);
    xdg_activation_token_v1_set_app_id(token, argv[1]);
    xdg_activation_token_v1_commit(token);
    dispatchUntil(display, l.tokenDone, "waiting for the token");
    std::printf("%s\n", l.token.c_str());
    // Into a pipe stdout is fully buffered, and the program does not exit here, so a reader would
    // otherwise wait for the line.
    std::fflush(stdout);
    xdg_activation_token_v1_destroy(token);
    // Losing the connection now ends the program with status 0, since the token is out; in
    // dispatchUntil it is a failure.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
