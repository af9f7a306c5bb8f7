#pragma once

// A desktop's X window manager on a private Xvfb, as users have them: openbox, Xfce's xfwm4,
// GNOME's mutter and KDE Plasma's KWin, each on a session bus and in a home of its own.

#include <X11/Xlib.h>
#include <optional>
#include <string>
#include <sys/types.h>

#include "compositor.h"
#include "harness.h"

namespace e2e {

// The window that _NET_SUPPORTING_WM_CHECK names on that window, or 0: on the root, the window
// manager's check window, or a stale one a window manager that has gone left there.
Window supportingCheck(Display* display, Window window);

class WindowManager {
  public:
    enum class Kind { openbox, xfwm4, mutter, kwin };

    // As a user would call it: "openbox", "xfwm4", "mutter --x11", "kwin_x11".
    static std::string name(Kind kind);
    // Whether it and the session bus it runs on are installed.
    static bool installed(Kind kind);

    // Starts it on that server and waits until it manages the screen: its
    // _NET_SUPPORTING_WM_CHECK window is there, it holds the root's SubstructureRedirect, and
    // it has taken a window of the test's in hand. Throws if it does not within the timeout.
    WindowManager(XServer& server, Kind kind, Clock::duration timeout = 30s);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    Kind kind() const { return kind_; }
    bool running() { return process_->running(); }
    // The window manager's own process, not the session bus's.
    pid_t pid() const { return pid_; }
    // Its messages so far, for failure reports.
    std::string log();

    // Sends it the signal and waits until it has gone and let go of the root's
    // SubstructureRedirect. The windows it managed stay on the server, as they would.
    void stop(int signal);

  private:
    XServer& server_;
    Kind kind_;
    wl::Sandbox sandbox_;
    std::optional<Process> process_;
    pid_t pid_ = 0;
};

} // namespace e2e
