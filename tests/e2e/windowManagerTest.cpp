// The real program beside the window managers users have: after one has quit, and alive to the
// one that runs.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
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
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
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
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window.id();
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = stamp;
        event.xclient.data.l[2] = static_cast<long>(window.id());
        const Clock::time_point sent = Clock::now();
        XSendEvent(dpy, window.id(), False, NoEventMask, &event);
        XFlush(dpy);
        bool answered = false;
        pollUntil(
            [&] {
                XEvent reply;
                while (!answered && XCheckTypedWindowEvent(dpy, root, ClientMessage, &reply))
                    answered = reply.xclient.message_type == protocols &&
                               static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
                               reply.xclient.data.l[1] == stamp &&
                               static_cast<Window>(reply.xclient.data.l[2]) == window.id();
                return answered;
            },
            1s);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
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

} // namespace
