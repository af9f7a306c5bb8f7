#include "windowManager.h"

#include <X11/Xatom.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace e2e {

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

bool onPath(const std::string& program) {
    const char* const path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::vector<std::string> command(WindowManager::Kind kind) {
    switch (kind) {
    case WindowManager::Kind::openbox:
        return {"openbox"};
    case WindowManager::Kind::xfwm4:
        return {"xfwm4"};
    case WindowManager::Kind::mutter:
        return {"mutter", "--x11"};
    case WindowManager::Kind::kwin:
        return {"kwin_x11"};
    }
    return {};
}

// Only one client at a time may select SubstructureRedirect on the root: the window manager.
bool rootRedirected(Display* display) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) &&
           (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

// A check window that names itself, as EWMH has it, and not a stale one left by a window
// manager that has gone.
bool manages(Display* display) {
    const Window check = supportingCheck(display, DefaultRootWindow(display));
    return check != 0 && supportingCheck(display, check) == check && rootRedirected(display);
}

bool hasWmState(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "WM_STATE", False), 0, 0, False,
                       AnyPropertyType, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return type != None;
}

// Whether it takes a window of ours in hand (ICCCM's WM_STATE on it) before the timeout. openbox
// holds the redirect and its check window a moment before it handles a map, and a map it meets
// in that moment it never handles: the window is mapped again until it is taken, as a session
// starts its programs only once the window manager is ready.
bool takesWindows(Display* display, Clock::duration timeout) {
    const Window probe =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    const auto deadline = Clock::now() + timeout;
    bool taken = false;
    while (!taken && Clock::now() < deadline) {
        XUnmapWindow(display, probe);
        XMapWindow(display, probe);
        XSync(display, False);
        taken = pollUntil([&] { return hasWmState(display, probe); }, 200ms);
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return taken;
}

} // namespace

Window supportingCheck(Display* display, Window window) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        found = *reinterpret_cast<const Window*>(data);
    if (data)
        XFree(data);
    return found;
}

std::string WindowManager::name(Kind kind) {
    std::string words;
    for (const auto& word : command(kind))
        words += (words.empty() ? "" : " ") + word;
    return words;
}

bool WindowManager::installed(Kind kind) {
    return onPath(command(kind).front()) && onPath("dbus-run-session");
}

WindowManager::WindowManager(XServer& server, Kind kind, Clock::duration timeout)
    : server_(server), kind_(kind) {
    // Each on a bus of its own, which xfwm4 needs for its settings (xfconfd) and mutter and
    // KWin for theirs, in a home of its own, where they write their configuration, and as a
    // user of its own, as on a desktop. Its pid is written from inside the session, so that a
    // signal reaches it rather than dbus-run-session.
    const std::string pidFile = sandbox_.folder() + "/wm.pid";
    std::vector<std::string> words = {"dbus-run-session",
                                      "--dbus-daemon=" + wl::tiedDbusDaemon(sandbox_),
                                      "--",
                                      "sh",
                                      "-c",
                                      "echo $$ >\"$0\" && exec setpriv --pdeathsig KILL \"$@\"",
                                      pidFile};
    for (const auto& word : command(kind))
        words.push_back(word);
    // Nothing of a session the tests may be started from but the X server of their own.
    const std::vector<std::string> unset = {
        "WAYLAND_DISPLAY",  "WAYLAND_SOCKET",      "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
        "XDG_CONFIG_HOME",  "XDG_DATA_HOME",       "XDG_CACHE_HOME",           "XDG_STATE_HOME",
        "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORM"};
    process_.emplace(
        sandbox_.asUser(words, {"DISPLAY=" + server_.name(), "LIBGL_ALWAYS_SOFTWARE=1"}),
        std::vector<std::string>{}, std::vector<std::string>{}, unset);
    const bool ready = process_->waitFor(
        [&] {
            if (!pid_) {
                std::ifstream file(pidFile);
                if (!(file >> pid_))
                    pid_ = 0;
            }
            return pid_ && manages(server_.display());
        },
        timeout);
    if (!ready || !takesWindows(server_.display(), timeout))
        fail(name(kind_) + " did not come to manage the screen: " + log());
}

WindowManager::~WindowManager() = default;

std::string WindowManager::log() {
    process_->readOutput();
    return (process_->running() ? "" : describeStatus(*process_->waitExit(0s)) + ", ") +
           process_->err() + process_->out();
}

void WindowManager::stop(int signal) {
    if (pid_ && process_->running())
        kill(pid_, signal);
    // dbus-run-session ends with the window manager, and ends its bus. One that ends as asked
    // may first wait on its bus (xfwm4 on its settings, for as long as a D-Bus call may take,
    // 25 s, on a busy machine).
    if (!process_->waitExit(signal == SIGKILL ? defaultTimeout : 60s))
        fail(name(kind_) + " did not end on signal " + std::to_string(signal));
    if (!pollUntil([&] { return !rootRedirected(server_.display()); }, defaultTimeout))
        fail(name(kind_) + " has ended but the root is still redirected");
}

} // namespace e2e
