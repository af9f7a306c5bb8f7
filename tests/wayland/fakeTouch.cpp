// A finger on KWin's seat, through KWin's fake input protocol: fakeTouch after FILE down X Y
// [motion X Y]... up..., in the compositor's global coordinates, each step a touch frame of its
// own, sent once FILE exists: KWin may give its seat a touchscreen only once this client's device
// is there, and a window gets touches only once it has taken that touchscreen. KWin offers
// org_kde_kwin_fake_input to a client only when started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1,
// and only to one whose executable it can read, so this runs as KWin's user, apart from the
// tests, from the sandbox's copy of it. Ends once KWin has read every step; one line on stderr
// and status 1 if it cannot.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

namespace {

// Touch requests came with version 2.
constexpr uint32_t touchVersion = 2;
constexpr uint32_t finger = 0;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "fakeTouch: %s\n", why.c_str());
    std::exit(1);
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto** input = static_cast<org_kde_kwin_fake_input**>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= touchVersion)
        *input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, touchVersion));
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{global, globalRemove};

// Waits up to 30 s.
void waitForFile(const char* path) {
    struct stat status;
    for (int i = 0; i < 3000 && stat(path, &status) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (stat(path, &status) != 0)
        fail(std::string("no ") + path + " after 30 s");
}

wl_fixed_t coordinate(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end)
        fail(std::string("not a coordinate: ") + text);
    return wl_fixed_from_double(value);
}

} // namespace

int main(int argc, char** argv) {
    wl_display* const display = wl_display_connect(nullptr);
    if (!display)
        fail("cannot connect to the compositor");
    org_kde_kwin_fake_input* input = nullptr;
    wl_registry* const registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &input);
    wl_display_roundtrip(display);
    if (!input)
        fail("the compositor offers no org_kde_kwin_fake_input of version 2 or later");
    org_kde_kwin_fake_input_authenticate(input, "springchain tests", "a finger for the tests");

    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "after" && i + 1 < argc) {
            if (wl_display_roundtrip(display) < 0)
                fail("the compositor closed the connection");
            waitForFile(argv[++i]);
            continue;
        }
        if (step == "up") {
            org_kde_kwin_fake_input_touch_up(input, finger);
        } else if ((step == "down" || step == "motion") && i + 2 < argc) {
            const wl_fixed_t x = coordinate(argv[i + 1]), y = coordinate(argv[i + 2]);
            if (step == "down")
                org_kde_kwin_fake_input_touch_down(input, finger, x, y);
            else
                org_kde_kwin_fake_input_touch_motion(input, finger, x, y);
            i += 2;
        } else {
            fail("not a step: " + step);
        }
        org_kde_kwin_fake_input_touch_frame(input);
        if (wl_display_roundtrip(display) < 0)
            fail("the compositor closed the connection");
    }
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
}
