// A window nobody can see draws nothing and costs next to nothing, still ends at once, and goes
// on where it was once it is seen again: here covered by another client's window, on an X server
// with no window manager, which then says the window is fully obscured.

#include <X11/keysym.h>
#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

#include "harness.h"

using namespace e2e;

namespace {

// CPU time the whole process has used, in ns.
long long cpuNs(pid_t pid) {
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

class Covered : public ::testing::Test {
  protected:
    void SetUp() override {
        server.movePointerTo(1279, 1023);
        program.emplace(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{},
                        server.clientEnvironment());
        window.emplace(server, *program);
        ASSERT_EQ(waitUntilChainShows(*program, *window), "");
        window->movePointer(100, 60);
        ASSERT_TRUE(settles(100, 60));
    }
    void TearDown() override {
        if (cover)
            XDestroyWindow(server.display(), cover);
    }

    bool settles(int p, int q) {
        return program->waitFor([&] { return chainMismatch(window->grab(), p, q).empty(); });
    }

    // Another client's window over the whole of the program's.
    void coverIt() {
        Display* const dpy = server.display();
        if (!cover)
            cover = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 400, 400, 0, 0, 0);
        XMapRaised(dpy, cover);
        XSync(dpy, False);
    }
    void uncover() {
        XUnmapWindow(server.display(), cover);
        XSync(server.display(), False);
    }

    // The program's CPU time over that long, in ns.
    long long cpuOver(Clock::duration span) {
        const long long before = cpuNs(program->pid());
        std::this_thread::sleep_for(span);
        return cpuNs(program->pid()) - before;
    }

    std::string endStatus() {
        const std::optional<int> status = program->waitExit(3s);
        return status ? describeStatus(*status) : "still running";
    }

    XServer server;
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
    Window cover = 0;
};

// The pointer moves and the window is covered at once, mid-swing: drawn on while covered, the
// chain would be at rest again when shown; not drawn, it takes up its swing where it was.
TEST_F(Covered, DrawsNothingCostsATenthAndGoesOnWhereItWasWhenShown) {
    const long long visible = cpuOver(2s);
    window->movePointer(40, 140);
    coverIt();
    // A frame in flight as it was covered.
    std::this_thread::sleep_for(200ms);
    const long frames = window->frames();
    const long long unseen = cpuOver(2s);
    EXPECT_EQ(window->frames(), frames);
    EXPECT_LE(unseen * 10, visible)
        << "CPU " << unseen / 1000 << " us unseen, " << visible / 1000 << " us seen, each over 2 s";

    uncover();
    const auto shown = Clock::now();
    ASSERT_TRUE(window->waitFrames(1, 2s)) << window->programState();
    const auto firstFrame = Clock::now() - shown;
    EXPECT_NE(chainMismatch(window->grab(), 40, 140), "")
        << "the chain was at rest as soon as it was shown: it was drawn on while covered";
    EXPECT_LT(firstFrame, 1s);
    // 50 a second, or at the 17 a busy machine may slow the tests to.
    EXPECT_TRUE(window->waitFrames(17, 1s)) << window->programState();
    EXPECT_TRUE(settles(40, 140));
}

TEST_F(Covered, EscapeAndSIGTERMEndItAtOnce) {
    coverIt();
    std::this_thread::sleep_for(300ms);
    window->pressKey(XK_Escape);
    EXPECT_EQ(endStatus(), "exited with 0");
    EXPECT_EQ(program->err(), "");

    XDestroyWindow(server.display(), cover);
    cover = 0;
    program.emplace(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, server.clientEnvironment());
    window.emplace(server, *program);
    ASSERT_EQ(waitUntilChainShows(*program, *window), "");
    coverIt();
    std::this_thread::sleep_for(300ms);
    program->signal(SIGTERM);
    EXPECT_EQ(endStatus(), "killed by signal " + std::to_string(SIGTERM));
    EXPECT_EQ(program->err(), "");
}

} // namespace
