#include "nested.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wl {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// KWin's output in the desktop's units; its window on the X server is that by the scale.
constexpr int kwinWidth = 1000, kwinHeight = 800;

// Room for the output's window at its scale.
std::string screenFor(Nested::Kind kind, double scale) {
    if (kind == Nested::Kind::mutter)
        return "1280x1024x24";
    return std::to_string(static_cast<int>(std::ceil(kwinWidth * scale))) + "x" +
           std::to_string(static_cast<int>(std::ceil(kwinHeight * scale))) + "x24";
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

std::string decimal(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

Box greyContent(const Image& image) {
    Box box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0, run = 0; x < image.width; ++x) {
            run = e2e::isGrey(image.at(x, y), 204, 0) ? run + 1 : 0;
            if (run >= 60) {
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                box.left = std::min(box.left, x - run + 1);
                box.right = std::max(box.right, x);
            }
        }
    return box;
}

Nested::Nested(Kind kind, double scale) : kind_(kind), x_(screenFor(kind, scale)) {
    if (kind_ == Kind::mutter)
        startMutter();
    else
        startKWin(scale);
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
        fail((kind_ == Kind::mutter ? "mutter" : "KWin") + std::string(" did not start: ") + log());
    if (kind_ == Kind::mutter) {
        // mutter passes pointer motion on to its clients only once its window has had a click;
        // the corner of its background is out of any client's way.
        XWindowAttributes attributes;
        XGetWindowAttributes(x_.display(), output_, &attributes);
        click(attributes.width - 1, attributes.height - 1);
    }
}

void Nested::startMutter() {
    const std::string daemon = tiedDbusDaemon(sandbox_);
    // Nothing of a session the tests may be started from but the X server of their own.
    const std::vector<std::string> unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                            "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME"};
    server_.emplace(
        sandbox_.asUser({"dbus-run-session", "--dbus-daemon=" + daemon, "--", "setpriv",
                         "--pdeathsig", "KILL", "mutter", "--nested", "--wayland", "--no-x11"},
                        {"DISPLAY=" + x_.name(), "LIBGL_ALWAYS_SOFTWARE=1"}),
        std::vector<std::string>{}, std::vector<std::string>{}, unset);
}

void Nested::startKWin(double scale) {
    const std::string daemon = tiedDbusDaemon(sandbox_);
    // Debian 12's kwin_wayland carries a file capability that a container may refuse to run.
    // A copy carries none, and keeps the name: KWin's own Qt platform plugin loads only under it.
    const std::string kwin = sandbox_.copyForUser(KWIN_EXECUTABLE);
    if (scale != 1) {
        // Plasma 6 takes the scale from its output configuration, and leaves --scale aside.
        const std::string config = sandbox_.home() + "/.config";
        fs::create_directory(config);
        sandbox_.giveToUser(config);
        const auto pixels = [scale](int units) {
            return std::to_string(std::lround(units * scale));
        };
        std::ofstream(config + "/kwinoutputconfig.json")
            << R"([{"name":"outputs","data":[{"connectorName":"X11-0","mode":{"width":)"
            << pixels(kwinWidth) << R"(,"height":)" << pixels(kwinHeight)
            << R"(,"refreshRate":60000},"scale":)" << decimal(scale)
            << R"(}]},{"name":"setups","data":[{"lidClosed":false,"outputs":[{"enabled":true,)"
               R"("outputIndex":0,"position":{"x":0,"y":0},"priority":0}]}]}])";
        sandbox_.giveToUser(config + "/kwinoutputconfig.json");
    }
    // Nothing of a session the tests may be started from: KWin reaches its X server by the
    // option alone. Its restricted globals, fake input among them, are offered to every client:
    // the touch tests' own client puts a finger on its seat through that.
    const std::vector<std::string> unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                            "DISPLAY",         "DBUS_SESSION_BUS_ADDRESS",
                                            "XDG_CONFIG_HOME", "QT_QPA_PLATFORM"};
    server_.emplace(
        sandbox_.asUser({"dbus-run-session", "--dbus-daemon=" + daemon, "--", "setpriv",
                         "--pdeathsig", "KILL", kwin, "--x11-display", x_.name(), "--width",
                         std::to_string(kwinWidth), "--height", std::to_string(kwinHeight),
                         "--scale", decimal(scale), "--no-lockscreen", "--no-global-shortcuts",
                         "--no-kactivities"},
                        {"LIBGL_ALWAYS_SOFTWARE=1", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"}),
        std::vector<std::string>{}, std::vector<std::string>{}, unset);
}

Nested::~Nested() = default;

std::vector<std::string> Nested::clientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + sandbox_.runtimeDir(), "WAYLAND_DISPLAY=" + socket_,
            "LIBGL_ALWAYS_SOFTWARE=1", "XCURSOR_PATH=" + sandbox_.folder() + "/icons",
            "XCURSOR_THEME=invisible"};
}

std::string Nested::log() {
    server_->readOutput();
    return (server_->running() ? "" : e2e::describeStatus(*server_->waitExit(0s)) + ", ") +
           server_->err() + server_->out();
}

Image Nested::grab() const {
    Display* const display = x_.display();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, output_, &attributes))
        fail("the compositor's window is gone");
    XImage* const xImage =
        XGetImage(display, output_, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!xImage)
        fail("cannot read the compositor's pixels");
    return e2e::takeImage(xImage);
}

void Nested::movePointer(int x, int y) {
    Display* const display = x_.display();
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, output_, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    x_.movePointerTo(rootX, rootY);
}

void Nested::button(bool down) {
    XTestFakeButtonEvent(x_.display(), Button1, down, CurrentTime);
    XSync(x_.display(), False);
}

void Nested::click(int x, int y) {
    movePointer(x, y);
    button(true);
    button(false);
}

} // namespace wl
