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

// The icon of `size` pixels that covers `side` pixels, scaled down to them by the area each
// takes and laid over the background.
std::vector<Rgb> iconOver(const std::vector<unsigned long>& icon, int size, int side, Rgb under) {
    std::vector<Rgb> out;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum[4] = {};
            int n = 0;
            for (int sy = y * size / side; sy < (y + 1) * size / side; ++sy)
                for (int sx = x * size / side; sx < (x + 1) * size / side; ++sx, ++n) {
                    const unsigned long p = icon[static_cast<size_t>(sy * size + sx)];
                    const double alpha = (p >> 24 & 0xff) / 255.0;
                    sum[0] += alpha * (p >> 16 & 0xff);
                    sum[1] += alpha * (p >> 8 & 0xff);
                    sum[2] += alpha * (p & 0xff);
                    sum[3] += alpha;
                }
            const double alpha = sum[3] / n;
            out.push_back({static_cast<int>(sum[0] / n + (1 - alpha) * under.r),
                           static_cast<int>(sum[1] / n + (1 - alpha) * under.g),
                           static_cast<int>(sum[2] / n + (1 - alpha) * under.b)});
        }
    return out;
}

int distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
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
            int left = width, right = -1, upper = top, lower = -1;
            // Clear of the frame's outline along its top and its rounded corner.
            for (int py = 2; py < top; ++py)
                for (int px = 6; px < width; ++px)
                    if (distance(bar.at(px, py), under) > 24) {
                        left = std::min(left, px), right = std::max(right, px);
                        upper = std::min(upper, py), lower = std::max(lower, py);
                    }
            const int side = std::max(right - left, lower - upper) + 1;
            if (right < 0 || side < 12) {
                problem = "no icon in the title bar";
                return false;
            }
            // Its faint edge may fall below the threshold: drawn at a size a little larger,
            // from a little further up and left.
            double mean = 1e9;
            for (int drawn = side; drawn <= side + 4; ++drawn) {
                const auto best = icons.lower_bound(static_cast<unsigned long>(drawn));
                const auto& [size, pixels] = best == icons.end() ? *icons.rbegin() : *best;
                const std::vector<Rgb> expected =
                    iconOver(pixels, static_cast<int>(size), drawn, under);
                for (int dy = side - drawn; dy <= 0; ++dy)
                    for (int dx = side - drawn; dx <= 0; ++dx) {
                        long total = 0;
                        for (int py = 0; py < drawn; ++py)
                            for (int px = 0; px < drawn; ++px) {
                                const int bx = left + dx + px, by = upper + dy + py;
                                total +=
                                    bar.contains(bx, by)
                                        ? distance(bar.at(bx, by),
                                                   expected[static_cast<size_t>(py * drawn + px)])
                                        : 765;
                            }
                        mean = std::min(mean, static_cast<double>(total) / (drawn * drawn));
                    }
            }
            problem = "the title bar's icon of " + std::to_string(side) +
                      " pixels differs from the program's by " + std::to_string(mean) +
                      " on average";
            // Loosely: KWin scales the icon smoothly to the size its title bar takes. Another
            // icon (X's own, say) or none is far further off.
            if (mean > 30)
                bar.savePpm("titleBar.ppm");
            return mean <= 30;
        },
        defaultTimeout);
    EXPECT_TRUE(shown) << problem;
}

} // namespace
