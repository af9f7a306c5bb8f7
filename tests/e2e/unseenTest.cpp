// A window nobody can see draws nothing and costs next to nothing, still ends at once, and goes
// on where it was once it is seen again: covered by another client's window on an X server with
// no window manager, which then says the window is fully obscured; minimised under the window
// managers users have; and unmapped by another client.

#include <X11/keysym.h>
#include <csignal>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

#include "chainProgram.h"
#include "harness.h"
#include "netWm.h"
#include "windowManager.h"

using namespace e2e;

namespace {

class Unseen : public ::testing::Test {
  protected:
    void TearDown() override {
        if (cover)
            XDestroyWindow(server.display(), cover);
    }

    // The program, its chain at rest below (100, 60), under that window manager if any.
    void start(std::optional<WindowManager::Kind> manager = std::nullopt) {
        if (manager)
            wm.emplace(server, *manager);
        server.movePointerTo(1279, 1023);
        program.emplace(chainProgram(), std::vector<std::string>{}, server.clientEnvironment());
        window.emplace(server, *program);
        ASSERT_EQ(waitUntilChainShows(*program, *window), "");
        // Into the window, then a move within it: a motion at the spot where the pointer came
        // in is no motion, and a window manager's frame may make the first one that. Only once
        // the window has the pointer: a window that comes up under a still pointer gets no
        // motion, and mutter 48 may stack a new frame under a window of its own for a moment.
        ASSERT_TRUE(window->pointInto(99, 59)) << "the pointer never reached the window";
        window->movePointer(100, 60);
        ASSERT_TRUE(settles(100, 60));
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
    void minimise() {
        XIconifyWindow(server.display(), window->id(), DefaultScreen(server.display()));
        XSync(server.display(), False);
    }
    void activate() { activateWindow(server.display(), window->id()); }
    void unmap() {
        XUnmapWindow(server.display(), window->id());
        XSync(server.display(), False);
    }
    void map() {
        XMapWindow(server.display(), window->id());
        XSync(server.display(), False);
    }

    // The program's CPU time over that long, in ns.
    long long cpuOver(Clock::duration span) {
        const long long before = cpuNs(program->pid());
        std::this_thread::sleep_for(span);
        return cpuNs(program->pid()) - before;
    }

    // The pointer moves and the window is hidden at once, mid-swing: drawn on while hidden, the
    // chain would be at rest again when shown; not drawn, it takes up its swing where it was.
    void drawsNothingAndGoesOnWhereItWas(const std::function<void()>& hide,
                                         const std::function<void()>& show) {
        const long long visible = cpuOver(2s);
        window->movePointer(40, 140);
        // Hidden once the move has reached it: Wine hands a minimised window no motion.
        ASSERT_TRUE(program->waitFor([&] {
            return !chainMismatch(window->grab(), 100, 60).empty();
        })) << "the chain did not follow the pointer";
        hide();
        // A frame in flight as it was hidden.
        std::this_thread::sleep_for(200ms);
        const long frames = window->frames();
        const long long unseen = cpuOver(2s);
        EXPECT_EQ(window->frames(), frames);
        EXPECT_LE(unseen * 10, visible) << "CPU " << unseen / 1000 << " us unseen, "
                                        << visible / 1000 << " us seen, each over 2 s";

        show();
        const auto shown = Clock::now();
        ASSERT_TRUE(window->waitFrames(1, 2s)) << window->programState();
        EXPECT_LT(Clock::now() - shown, 1s);
        EXPECT_NE(chainMismatch(window->grab(), 40, 140), "")
            << "the chain was at rest as soon as it was shown: it was drawn on while hidden";
        // 50 a second, or at the 17 a busy machine may slow the tests to.
        EXPECT_TRUE(window->waitFrames(17, 1s)) << window->programState();
        EXPECT_TRUE(settles(40, 140));
    }

    std::string endStatus() {
        const std::optional<int> status = program->waitExit(3s);
        return status ? describeStatus(*status) : "still running";
    }

    XServer server;
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
    std::optional<WindowManager> wm;
    Window cover = 0;
};

// Windows, as Wine, draws a covered window on: its compositor may show it.
TEST_F(Unseen, CoveredWithNoWindowManagerDrawsNothingAndGoesOnWhereItWas) {
    if (windowsBuild)
        GTEST_SKIP() << "a covered window is seen on Windows";
    ASSERT_NO_FATAL_FAILURE(start());
    drawsNothingAndGoesOnWhereItWas([&] { coverIt(); }, [&] { uncover(); });
}

TEST_F(Unseen, UnmappedByAnotherClientUnderOpenboxDrawsNothingAndGoesOnWhereItWas) {
    if (windowsBuild)
        GTEST_SKIP() << "no other program unmaps a window on Windows";
    ASSERT_NO_FATAL_FAILURE(start(WindowManager::Kind::openbox));
    drawsNothingAndGoesOnWhereItWas([&] { unmap(); }, [&] { map(); });
}

// Some window managers unmap a minimised window; compositing ones may keep it mapped in a frame
// they hide, and say it is iconic.
class UnseenMinimised : public Unseen, public ::testing::WithParamInterface<WindowManager::Kind> {};

TEST_P(UnseenMinimised, DrawsNothingAndGoesOnWhereItWas) {
    if (!WindowManager::installed(GetParam()))
        GTEST_SKIP() << WindowManager::name(GetParam()) << " is not installed";
    if (windowsBuild && GetParam() == WindowManager::Kind::mutter)
        GTEST_SKIP() << "Wine's window under mutter cannot be read back here (XGetImage is "
                        "refused) before it is hidden";
    ASSERT_NO_FATAL_FAILURE(start(GetParam()));
    drawsNothingAndGoesOnWhereItWas([&] { minimise(); }, [&] { activate(); });
}

INSTANTIATE_TEST_SUITE_P(, UnseenMinimised,
                         ::testing::Values(WindowManager::Kind::openbox, WindowManager::Kind::xfwm4,
                                           WindowManager::Kind::mutter, WindowManager::Kind::kwin),
                         [](const auto& info) {
                             const std::string name = WindowManager::name(info.param);
                             return name.substr(0, name.find_first_of(" _"));
                         });

// Escape reaches a covered window that has the focus; a signal reaches it however it is hidden.
TEST_F(Unseen, EscapeAndSIGTERMEndItAtOnceWhileHidden) {
    if (windowsBuild)
        GTEST_SKIP() << "covered, it is seen; and its endings by signal are Wine's";
    ASSERT_NO_FATAL_FAILURE(start());
    coverIt();
    std::this_thread::sleep_for(300ms);
    window->pressKey(XK_Escape);
    EXPECT_EQ(endStatus(), "exited with 0");
    EXPECT_EQ(program->err(), "");
    XDestroyWindow(server.display(), cover);
    cover = 0;

    ASSERT_NO_FATAL_FAILURE(start(WindowManager::Kind::openbox));
    minimise();
    std::this_thread::sleep_for(300ms);
    program->signal(SIGTERM);
    EXPECT_EQ(endStatus(), "killed by signal " + std::to_string(SIGTERM));
    EXPECT_EQ(program->err(), "");
}

} // namespace
