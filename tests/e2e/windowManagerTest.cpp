// The real program beside the window managers users have: after one has quit, and alive to the
// one that runs.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"
#include "netWm.h"
#include "syncRequest.h"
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
// may too. Neither is the program's fault: it opens, draws and takes input as with none, and
// leaves the root's property as it found it, which is not its own.
TEST_P(QuitWindowManager, TheProgramStartsAfterwardsAndPrintsItsPress) {
    if (!WindowManager::installed(GetParam().kind))
        GTEST_SKIP() << WindowManager::name(GetParam().kind) << " is not installed";
    XServer server;
    {
        WindowManager manager(server, GetParam().kind);
        manager.stop(GetParam().signal);
    }
    Display* const dpy = server.display();
    const Window root = DefaultRootWindow(dpy);
    const Window checkBefore = supportingCheck(dpy, root);
    server.movePointerTo(1279, 1023);
    Process program(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, server.clientEnvironment());
    ProgramWindow window(server, program);
    ASSERT_EQ(waitUntilChainShows(program, window), "");
    EXPECT_EQ(supportingCheck(dpy, root), checkBefore)
        << "the root's _NET_SUPPORTING_WM_CHECK changed under the program (0 is none)";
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

// The window's frame: its ancestor that is a child of the root.
Window frameOf(Display* dpy, Window window) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

// _NET_FRAME_EXTENTS: left, right, top, bottom; zeros where it has none.
std::vector<long> frameExtents(Display* dpy, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> extents(4, 0);
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 4)
        for (int i = 0; i < 4; ++i)
            extents[static_cast<size_t>(i)] = reinterpret_cast<const long*>(data)[i];
    if (data)
        XFree(data);
    return extents;
}

// KWin resizes a window that offers _NET_WM_SYNC_REQUEST in step with its frames: before each
// configure of an interactive resize it sends a serial, and configures again only once the
// counter has reached it. Checked, by two drags of the frame's bottom right corner with XTest:
// each ends at the size dragged to, with the counter at the last serial KWin sent (seen
// through RECORD, as the client message itself reaches the program alone); and the second
// drag resizes again, so the first left KWin waiting for nothing.
TEST(ResizeInStep, UnderKWinADragOfTheCornerEndsWithTheCounterAtTheLastSerial) {
    if (!WindowManager::installed(Kind::kwin))
        GTEST_SKIP() << "kwin_x11 is not installed";
    XServer server;
    WindowManager manager(server, Kind::kwin);
    server.movePointerTo(1279, 1023);
    Process program(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, server.clientEnvironment());
    ProgramWindow window(server, program);
    ASSERT_EQ(waitUntilChainShows(program, window), "");
    Display* const dpy = server.display();
    const XID counter = syncCounterOf(dpy, window.id());
    ASSERT_NE(counter, None) << "no _NET_WM_SYNC_REQUEST_COUNTER";
    SyncRequestsSent sent(server.name(), window.id());

    std::int64_t lastSerial = 0;
    const auto drag = [&](int dx, int dy) -> std::string {
        const std::pair<int, int> from = window.size();
        const std::pair<int, int> to{from.first + dx, from.second + dy};
        const Window frame = frameOf(dpy, window.id());
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(dpy, frame, &root, &x, &y, &width, &height, &border, &depth);
        // On the frame's border where it has one, else just outside it, where KWin takes a
        // press as one on the border all the same.
        const std::vector<long> extents = frameExtents(dpy, window.id());
        const int inset = extents[1] > 1 && extents[3] > 1 ? 1 : -2;
        const int cornerX = x + static_cast<int>(width) - 1 - inset;
        const int cornerY = y + static_cast<int>(height) - 1 - inset;
        server.movePointerTo(cornerX, cornerY);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(dpy, Button1, True, CurrentTime);
        XSync(dpy, False);
        const int steps = 20;
        for (int i = 1; i <= steps; ++i) {
            std::this_thread::sleep_for(20ms);
            server.movePointerTo(cornerX + dx * i / steps, cornerY + dy * i / steps);
        }
        // Let go once the window manager has followed the pointer, as a user would. KWin may
        // leave the last of quick motions unapplied until the next: a pixel on and back then.
        for (int tries = 0; tries < 10 && !pollUntil([&] { return window.size() == to; }, 500ms);
             ++tries) {
            server.movePointerTo(cornerX + dx + 1, cornerY + dy + 1);
            std::this_thread::sleep_for(50ms);
            server.movePointerTo(cornerX + dx, cornerY + dy);
        }
        XTestFakeButtonEvent(dpy, Button1, False, CurrentTime);
        XSync(dpy, False);
        std::optional<std::int64_t> value;
        const bool settled = pollUntil(
            [&] {
                sent.read();
                value = counterValue(dpy, counter);
                return window.size() == to && sent.count() > 0 && sent.last() > lastSerial &&
                       value == sent.last();
            },
            defaultTimeout);
        if (settled) {
            lastSerial = sent.last();
            return "";
        }
        return "dragged from " + std::to_string(cornerX) + "," + std::to_string(cornerY) + " by " +
               std::to_string(dx) + "," + std::to_string(dy) + ": the window is " +
               std::to_string(window.size().first) + "x" + std::to_string(window.size().second) +
               ", not " + std::to_string(to.first) + "x" + std::to_string(to.second) + "; " +
               std::to_string(sent.count()) + " requests sent, the last " +
               std::to_string(sent.last()) + "; the counter at " +
               (value ? std::to_string(*value) : "?") + "; " + window.programState() +
               "; kwin_x11: " + manager.log();
    };
    ASSERT_EQ(drag(80, 60), "") << "the first drag";
    const int first = sent.count();
    EXPECT_EQ(drag(-50, -40), "") << "the second drag";
    std::printf("KWin sent %d sync requests over the first drag and %d over the second\n", first,
                sent.count() - first);
}

} // namespace
