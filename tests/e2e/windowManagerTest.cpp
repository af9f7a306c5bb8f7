// The real program beside the window managers users have: after one has quit, and alive to the
// one that runs.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "netWm.h"
#include "titleBarIcon.h"
#include "windowManager.h"

using namespace e2e;

namespace {

using Kind = WindowManager::Kind;

struct Quit {
    Kind kind;
    int signal;
};

void PrintTo(const Quit& quit, std::ostream* out) {
    *out << WindowManager::name(quit.kind) << (quit.signal == SIGKILL ? " killed" : " ended");
}

class QuitWindowManager : public ::testing::TestWithParam<Quit> {};

// A window manager that is killed leaves its check window named on the root; one that ends
// may too. Neither is the program's fault: it opens, draws and takes input as with none.
TEST_P(QuitWindowManager, TheProgramStartsAfterwardsAndPrintsItsPress) {
    if (!WindowManager::installed(GetParam().kind))
        GTEST_SKIP() << WindowManager::name(GetParam().kind) << " is not installed";
    XServer server;
    {
        WindowManager manager(server, GetParam().kind);
        manager.stop(GetParam().signal);
    }
    server.movePointerTo(1279, 1023);
    Process program(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, server.clientEnvironment());
    ProgramWindow window(server, program);
    ASSERT_EQ(waitUntilChainShows(program, window), "");
    window.click(120, 45);
    EXPECT_TRUE(program.waitFor([&] {
        return program.out().find("[i][mousePressed] x: 120 y: 45\n") != std::string::npos;
    })) << "stdout: "
        << program.out() << "; " << window.programState();
    EXPECT_EQ(program.err(), "");
}

std::string testName(const ::testing::TestParamInfo<Quit>& info) {
    const char* const names[] = {"openbox", "xfwm4", "mutter", "kwin"};
    return std::string(names[static_cast<int>(info.param.kind)]) +
           (info.param.signal == SIGKILL ? "Killed" : "Terminated");
}

INSTANTIATE_TEST_SUITE_P(EachEnding, QuitWindowManager,
                         ::testing::Values(Quit{Kind::openbox, SIGTERM},
                                           Quit{Kind::openbox, SIGKILL}, Quit{Kind::xfwm4, SIGTERM},
                                           Quit{Kind::xfwm4, SIGKILL}, Quit{Kind::mutter, SIGTERM},
                                           Quit{Kind::mutter, SIGKILL}, Quit{Kind::kwin, SIGTERM},
                                           Quit{Kind::kwin, SIGKILL}),
                         testName);

// The window manager's ping, sent as it sends it, comes back on the root within a tenth of a
// second, whether the window is shown or minimised.
TEST(Ping, EachPingComesBackWithTheWindowShownAndMinimised) {
    if (!WindowManager::installed(Kind::openbox))
        GTEST_SKIP() << "openbox is not installed";
    XServer server;
    WindowManager manager(server, Kind::openbox);
    Process program(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, server.clientEnvironment());
    ProgramWindow window(server, program);
    ASSERT_EQ(waitUntilChainShows(program, window), "");

    const std::unique_ptr<Display, int (*)(Display*)> client(XOpenDisplay(server.name().c_str()),
                                                             XCloseDisplay);
    ASSERT_TRUE(client);
    Display* const dpy = client.get();
    const Window root = DefaultRootWindow(dpy);
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    const auto iconic = [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool is = XGetWindowProperty(dpy, window.id(), wmState, 0, 2, False, wmState, &type,
                                           &format, &count, &after, &data) == Success &&
                        data && count >= 1 &&
                        reinterpret_cast<const unsigned long*>(data)[0] == IconicState;
        if (data)
            XFree(data);
        return is;
    };
    long stamp = 1000;
    const auto pingOnce = [&]() -> ::testing::AssertionResult {
        ++stamp;
        const std::optional<Clock::duration> took = pingAnswer(dpy, window.id(), stamp, 1s);
        const bool answered = took.has_value();
        const double ms = answered ? std::chrono::duration<double, std::milli>(*took).count() : 0;
        std::printf("ping %ld answered %s in %.1f ms\n", stamp, answered ? "" : "not", ms);
        if (!answered || ms >= 100)
            return ::testing::AssertionFailure()
                   << "ping " << stamp << (answered ? " answered late" : " not answered");
        return ::testing::AssertionSuccess();
    };

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pingOnce()) << "shown";
    XIconifyWindow(dpy, window.id(), DefaultScreen(dpy));
    XFlush(dpy);
    ASSERT_TRUE(pollUntil(iconic, defaultTimeout)) << "openbox did not minimise the window";
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pingOnce()) << "minimised";
}

// KWin's Breeze title bar shows a window's icon at its left; mutter's Adwaita shows none.
TEST(TitleBar, KWinShowsTheProgramsIcon) {
    if (!WindowManager::installed(Kind::kwin))
        GTEST_SKIP() << "kwin_x11 is not installed";
    XServer server;
    WindowManager manager(server, Kind::kwin);
    Process program(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, server.clientEnvironment());
    ProgramWindow window(server, program);
    ASSERT_EQ(waitUntilChainShows(program, window), "");
    Display* const dpy = server.display();
    const std::map<unsigned long, std::vector<unsigned long>> icons = iconsOf(dpy, window.id());
    ASSERT_FALSE(icons.empty()) << "the window has no icon";

    // The title bar: the frame's top, above the window, as the window manager says it drew it.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, window.id(), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    int top = 0;
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
        ASSERT_TRUE(pollUntil(
            [&] {
                if (XGetWindowProperty(dpy, window.id(), extents, 0, 4, False, XA_CARDINAL, &type,
                                       &format, &count, &after, &data) == Success &&
                    data && count == 4)
                    top = static_cast<int>(reinterpret_cast<const unsigned long*>(data)[2]);
                if (data)
                    XFree(data);
                data = nullptr;
                return top > 0;
            },
            defaultTimeout))
            << "no frame extents";
    }
    const int width = 80;
    // The decoration is drawn a moment after the frame appears.
    std::string problem;
    const bool shown = pollUntil(
        [&] {
            const Image bar = takeImage(
                XGetImage(dpy, DefaultRootWindow(dpy), x, y - top, width, top, AllPlanes, ZPixmap));
            const Rgb under = bar.at(width - 1, top / 2);
            // Clear of the frame's outline along its top and its rounded corner.
            problem = titleBarIconMismatch(bar, under, icons, 6, 2);
            return problem.empty();
        },
        defaultTimeout);
    EXPECT_TRUE(shown) << problem;
}

} // namespace
