// A finger, a pointer and keys on KWin's seat, through KWin's fake input protocol: fakeTouch
// after FILE down X Y [motion X Y]... up..., in the compositor's global coordinates, each touch
// step a touch frame of its own, sent once FILE exists: KWin may give its seat a touchscreen only
// once this client's device is there, and a window gets touches only once it has taken that
// touchscreen. The pointer's steps, pointer X Y, press and release (the left button) and key
// CODE (a Linux key code, pressed and let go), are sent together with those around them, in one
// burst that KWin hands on as it reads it. KWin offers org_kde_kwin_fake_input to a client only
// when started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, and only to one whose executable it can
// read, so this runs as KWin's user, apart from the tests, from the sandbox's copy of it. Ends
// once KWin has read every step; one line on stderr and status 1 if it cannot.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

namespace {

// Touch requests came with version 2, the pointer's absolute motion with 3, keys with 4.
constexpr uint32_t touchVersion = 2;
constexpr uint32_t pointerVersion = 3;
constexpr uint32_t keyVersion = 4;
constexpr uint32_t finger = 0;
constexpr uint32_t leftButton = 0x110;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "fakeTouch: %s\n", why.c_str());
    std::exit(1);
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto** input = static_cast<org_kde_kwin_fake_input**>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= touchVersion)
        *input = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
            registry, name, &org_kde_kwin_fake_input_interface, std::min(version, keyVersion)));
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

    const uint32_t version = org_kde_kwin_fake_input_get_version(input);
    const auto needs = [version](uint32_t since, const std::string& step) {
        if (version < since)
            fail("the compositor's org_kde_kwin_fake_input is of version " +
                 std::to_string(version) + ", too old for " + step);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "after" && i + 1 < argc) {
            if (wl_display_roundtrip(display) < 0)
                fail("the compositor closed the connection");
            waitForFile(argv[++i]);
            continue;
        }
        if (step == "pointer" && i + 2 < argc) {
            needs(pointerVersion, step);
            org_kde_kwin_fake_input_pointer_motion_absolute(input, coordinate(argv[i + 1]),
                                                            coordinate(argv[i + 2]));
            i += 2;
            continue;
        }
        if (step == "press" || step == "release") {
            org_kde_kwin_fake_input_button(input, leftButton,
                                           step == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                           : WL_POINTER_BUTTON_STATE_RELEASED);
            continue;
        }
        if (step == "key" && i + 1 < argc) {
            needs(keyVersion, step);
            const auto code = static_cast<uint32_t>(std::stoul(argv[++i]));
            org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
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
    if (wl_display_roundtrip(display) < 0)
        fail("the compositor closed the connection");
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
}
