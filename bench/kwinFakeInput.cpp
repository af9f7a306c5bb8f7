// The wake-up bench's input on KWin, through KWin's fake input protocol, as the touch tests'
// fakeTouch puts a finger there; run as KWin's user, whose executables alone it trusts:
//
//   kwinFakeInput circle RATE START_NS END_NS X Y   motions circling (X, Y) on absolute deadlines
//                                                 from START_NS to END_NS (CLOCK_MONOTONIC), in
//                                                 the compositor's global coordinates; prints
//                                                 "MOTIONS SKIPPED" once KWin has read them all
//   kwinFakeInput escape                          Escape pressed and released
//
// One line on stderr and status 1 if it cannot.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <string>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "motionSchedule.h"

namespace {

// Absolute motion came with version 3, keys with 4.
constexpr uint32_t wantedVersion = 4;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "kwinFakeInput: %s\n", why.c_str());
    std::exit(1);
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto** input = static_cast<org_kde_kwin_fake_input**>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= wantedVersion)
        *input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, wantedVersion));
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{global, globalRemove};

// Out now: a motion waits for no buffer to fill. Should KWin fall behind and the socket fill,
// this waits for room, and the motions that fall due meanwhile are skipped.
void flush(wl_display* display) {
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN)
            fail("the compositor closed the connection");
        pollfd connection{wl_display_get_fd(display), POLLOUT, 0};
        poll(&connection, 1, -1);
    }
}

long long integer(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end)
        fail(std::string("not a number: ") + text);
    return value;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "circle" && argc == 7) || (mode == "escape" && argc == 2)))
        fail("usage: kwinFakeInput circle RATE START_NS END_NS X Y | kwinFakeInput escape");
    wl_display* const display = wl_display_connect(nullptr);
    if (!display)
        fail("cannot connect to the compositor");
    org_kde_kwin_fake_input* input = nullptr;
    wl_registry* const registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &input);
    wl_display_roundtrip(display);
    if (!input)
        fail("the compositor offers no org_kde_kwin_fake_input of version 4 or later");
    org_kde_kwin_fake_input_authenticate(input, "springchain bench", "the pointer for the bench");
    if (wl_display_roundtrip(display) < 0)
        fail("the compositor closed the connection");

    if (mode == "escape") {
        org_kde_kwin_fake_input_keyboard_key(input, KEY_ESC, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(input, KEY_ESC, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else {
        const motion::Sent sent =
            motion::circle(static_cast<double>(integer(argv[2])), integer(argv[3]),
                           integer(argv[4]), static_cast<int>(integer(argv[5])),
                           static_cast<int>(integer(argv[6])), [&](int x, int y) {
                               org_kde_kwin_fake_input_pointer_motion_absolute(
                                   input, wl_fixed_from_int(x), wl_fixed_from_int(y));
                               flush(display);
                           });
        if (wl_display_roundtrip(display) < 0)
            fail("the compositor closed the connection");
        std::printf("%ld %ld\n", sent.motions, sent.skipped);
    }
    if (wl_display_roundtrip(display) < 0)
        fail("the compositor closed the connection");
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
}
