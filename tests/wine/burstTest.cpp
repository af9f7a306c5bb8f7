// The Windows build under Wine with the mouse faster than the frames. Its loop sleeps between
// frames and wakes for no message: what the mouse sends meanwhile waits in Wine's queue, and the
// next frame takes all of it, in order. Bursts are sent through XTest with nothing in between
// to wait for the program, so that they reach it between two frames, or within a few.

// Before Xlib, whose macros clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chainProgram.h"
#include "harness.h"
#include "netWm.h"

using namespace e2e;

namespace {

// Enough that Wine takes many reads of its X connection to hand them over.
constexpr int burstMotions = 3000;

class Burst : public ::testing::Test {
  protected:
    void SetUp() override {
        server.movePointerTo(1279, 1023);
        program.emplace(chainProgram(), std::vector<std::string>{}, server.clientEnvironment());
        window.emplace(server, *program);
        ASSERT_EQ(waitUntilChainShows(*program, *window), "");
        Window child = 0;
        XTranslateCoordinates(dpy(), window->id(), DefaultRootWindow(dpy()), 0, 0, &origin.first,
                              &origin.second, &child);
        // Into the window once: a motion at the spot the pointer came in at is no motion.
        ASSERT_TRUE(window->pointInto(99, 99)) << "the pointer never reached the window";
    }

    Display* dpy() const { return server.display(); }

    // Queued, not sent: the burst goes out as one at the next flush.
    void motion(int x, int y) {
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), origin.first + x, origin.second + y,
                             CurrentTime);
    }
    // Circles of radius 60 about the middle, then straight to (x, y).
    void motionsTo(int x, int y, int count) {
        for (int i = 0; i < count - 1; ++i) {
            const double angle = i * 0.05;
            motion(100 + static_cast<int>(std::lround(60 * std::cos(angle))),
                   100 + static_cast<int>(std::lround(60 * std::sin(angle))));
        }
        motion(x, y);
    }

    bool settles(int p, int q) {
        return program->waitFor([&] { return chainMismatch(window->grab(), p, q).empty(); });
    }

    std::string endStatus() {
        const std::optional<int> status = program->waitExit();
        return status ? describeStatus(*status) : "still running";
    }

    XServer server;
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
    std::pair<int, int> origin{0, 0};
};

// A burst with a press and a drag, and Escape and the close request in one, are the end-to-end
// tests' (tests/e2e/springchainTest.cpp), which run here too. These are the endings of Windows'
// own, with motions queued on either side: a console's Ctrl-C (SIGINT to the Wine process),
// which must wake a loop that no message wakes, and the session ending, whose
// WM_QUERYENDSESSION and WM_ENDSESSION, sent from another process, wait for the frame's poll
// like any other message.
struct Ending {
    const char* name;
    std::function<void(ProgramWindow&, Process&)> send;
    std::string status;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class BurstEnding : public Burst, public ::testing::WithParamInterface<Ending> {};

TEST_P(BurstEnding, EndsAsItWouldWithoutTheBurst) {
    motionsTo(100, 60, burstMotions);
    XSync(dpy(), False); // the first half is with the program, or on its way
    GetParam().send(*window, *program);
    motionsTo(30, 120, burstMotions);
    XSync(dpy(), False);
    EXPECT_EQ(endStatus(), GetParam().status);
    EXPECT_EQ(program->err(), "");
    EXPECT_EQ(program->out(), "");
}

INSTANTIATE_TEST_SUITE_P(
    , BurstEnding,
    ::testing::Values( // STATUS_CONTROL_C_EXIT's low byte, as the Wine process's status.
        Ending{"CtrlC", [](ProgramWindow&, Process& p) { p.signal(SIGINT); },
               "exited with " + std::to_string(0xC000013A & 0xFF)},
        Ending{"SessionEnding",
               [](ProgramWindow&, Process&) {
                   Process wineboot(underWine(WINE_EXECUTABLE, WINE_PREFIX, "wineboot"),
                                    {"--end-session"});
                   wineboot.waitExit();
               },
               "exited with " + std::to_string(0xC000013A & 0xFF)}),
    [](const auto& info) { return std::string(info.param.name); });

// Wine answers a window manager's ping itself, as it reads its X connection: now once a frame,
// at the frame's poll, with motions queued before and after the ping.
TEST_F(Burst, APingAmongMotionsIsAnswered) {
    const std::unique_ptr<Display, int (*)(Display*)> manager(XOpenDisplay(server.name().c_str()),
                                                              XCloseDisplay);
    ASSERT_TRUE(manager);
    XSelectInput(manager.get(), DefaultRootWindow(manager.get()), SubstructureNotifyMask);
    XSync(manager.get(), False);
    for (long stamp = 1; stamp <= 3; ++stamp) {
        motionsTo(100, 60, burstMotions);
        XFlush(dpy());
        std::optional<Clock::duration> answer;
        std::thread more([&] {
            // Sent on the first connection while the ping goes out on the second.
            motionsTo(40, 140, burstMotions);
            XSync(dpy(), False);
        });
        answer = pingAnswer(manager.get(), window->id(), stamp, defaultTimeout);
        more.join();
        EXPECT_TRUE(answer) << "ping " << stamp << " not answered; " << window->programState();
    }
}

// Faster than Wine makes messages of the motions it reads (each costs it some ten calls of its
// server): were a poll to take messages until the queue is empty, it would never end, and no
// frame would come while the mouse moves.
TEST_F(Burst, FramesGoOnWhileThePointerMovesAt8000MotionsASecond) {
    std::atomic<bool> moving{true};
    std::pair<int, int> last{0, 0};
    std::thread mouse([&] {
        const std::unique_ptr<Display, int (*)(Display*)> own(XOpenDisplay(server.name().c_str()),
                                                              XCloseDisplay);
        if (!own)
            return;
        const Clock::time_point start = Clock::now();
        for (long i = 0; moving; ++i) {
            std::this_thread::sleep_until(start + i * std::chrono::microseconds(125));
            // A pixel or so apart: the server sends no motion to where the pointer is.
            const double angle = i * 2 * M_PI / 360;
            last = {100 + static_cast<int>(std::lround(60 * std::cos(angle))),
                    100 + static_cast<int>(std::lround(60 * std::sin(angle)))};
            XTestFakeMotionEvent(own.get(), DefaultScreen(own.get()), origin.first + last.first,
                                 origin.second + last.second, CurrentTime);
            XFlush(own.get());
        }
        XSync(own.get(), False);
    });
    const bool drawing = window->waitFrames(50);
    moving = false;
    mouse.join();
    EXPECT_TRUE(drawing) << "no 50 frames while the pointer moved; " << window->programState();
    EXPECT_TRUE(settles(last.first, last.second)) << "once it stopped";
}

} // namespace
