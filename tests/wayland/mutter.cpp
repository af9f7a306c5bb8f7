#include "mutter.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace wl {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// The one top-level window mapped on the X server, or 0.
Window onlyTopLevel(Display* display) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && !attributes.override_redirect)
            found = children[i];
    }
    XFree(children);
    return found;
}

} // namespace

Mutter::Mutter() {
    // dbus-run-session's bus would outlive a test binary that is killed: it and mutter are
    // tied to dbus-run-session as dbus-run-session is to the test.
    const std::string daemon = sandbox_.folder() + "/dbus-daemon";
    std::ofstream(daemon) << "#!/bin/sh\nexec setpriv --pdeathsig KILL dbus-daemon \"$@\"\n";
    chmod(daemon.c_str(), 0755);
    // Nothing of a session the tests may be started from but the X server of their own.
    const std::vector<std::string> unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                            "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME"};
    server_.emplace(
        sandbox_.asUser({"dbus-run-session", "--dbus-daemon=" + daemon, "--", "setpriv",
                         "--pdeathsig", "KILL", "mutter", "--nested", "--wayland", "--no-x11"},
                        {"DISPLAY=" + x_.name(), "LIBGL_ALWAYS_SOFTWARE=1"}),
        std::vector<std::string>{}, std::vector<std::string>{}, unset);
    writeInvisibleCursors(sandbox_.folder() + "/icons");
    const bool ready = server_->waitFor([&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(sandbox_.runtimeDir(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                socket_ = name;
        }
        return !socket_.empty() && (output_ = onlyTopLevel(x_.display())) != 0;
    });
    if (!ready)
        fail("mutter did not start: " + log());
    // mutter passes pointer motion on to its clients only once its window has had a click;
    // the corner of its background is out of any client's way.
    XWindowAttributes attributes;
    XGetWindowAttributes(x_.display(), output_, &attributes);
    click(attributes.width - 1, attributes.height - 1);
}

Mutter::~Mutter() = default;

std::vector<std::string> Mutter::clientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + sandbox_.runtimeDir(), "WAYLAND_DISPLAY=" + socket_,
            "LIBGL_ALWAYS_SOFTWARE=1", "XCURSOR_PATH=" + sandbox_.folder() + "/icons",
            "XCURSOR_THEME=invisible"};
}

std::string Mutter::log() {
    server_->readOutput();
    return (server_->running() ? "" : e2e::describeStatus(*server_->waitExit(0s)) + ", ") +
           server_->err() + server_->out();
}

Image Mutter::grab() const {
    Display* const display = x_.display();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, output_, &attributes))
        fail("mutter's window is gone");
    XImage* const xImage =
        XGetImage(display, output_, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!xImage)
        fail("cannot read mutter's pixels");
    return e2e::takeImage(xImage);
}

void Mutter::movePointer(int x, int y) {
    Display* const display = x_.display();
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, output_, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    x_.movePointerTo(rootX, rootY);
}

void Mutter::button(bool down) {
    XTestFakeButtonEvent(x_.display(), Button1, down, CurrentTime);
    XSync(x_.display(), False);
}

void Mutter::click(int x, int y) {
    movePointer(x, y);
    button(true);
    button(false);
}

} // namespace wl
