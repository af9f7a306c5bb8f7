// The real program and a toolkit test program under faults of their X server: endings that
// pile up, signals, the display going away, and swap control that fails.

#include <X11/keysym.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "harness.h"

using namespace e2e;

namespace {

class Faults : public ::testing::Test {
  protected:
    // Starts the program and waits until it is drawing frames.
    void start(const std::string& path, const std::vector<std::string>& args = {}) {
        server->movePointerTo(1279, 1023);
        program.emplace(path, args, server->clientEnvironment());
        window.emplace(*server, *program);
        ASSERT_TRUE(window->waitFrames(3)) << "no frames; stderr: " << program->err();
    }

    void stop() {
        window.reset();
        program.reset();
    }

    // The wait status and how long after `since` the program ended, or nothing if it is still
    // running after a generous timeout.
    std::optional<std::pair<int, double>> waitEnd(Clock::time_point since) {
        const std::optional<int> status = program->waitExit(5s);
        if (!status)
            return std::nullopt;
        return std::pair(*status, std::chrono::duration<double>(Clock::now() - since).count());
    }

    std::optional<XServer> server{std::in_place};
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
};

TEST_F(Faults, EndingsThatPileUpEndWithStatusZero) {
    const struct {
        const char* name;
        void (*send)(ProgramWindow&);
    } cases[] = {
        {"Escape twice",
         [](ProgramWindow& w) {
             w.pressKey(XK_Escape);
             w.pressKey(XK_Escape);
         }},
        {"Escape and a close request",
         [](ProgramWindow& w) {
             w.pressKey(XK_Escape);
             w.requestClose();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start(SPRINGCHAIN_EXECUTABLE));
        c.send(*window);
        const auto end = waitEnd(Clock::now());
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(describeStatus(end->first), "exited with 0");
        EXPECT_EQ(program->err(), "");
        EXPECT_EQ(program->out(), "");
        stop();
    }
}

// Ended by the signal itself, as if uncaught, so that a shell or a supervisor sees why.
TEST_F(Faults, SignalsEndTheProgramPromptlyByTheSignal) {
    for (const int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(number));
        ASSERT_NO_FATAL_FAILURE(start(SPRINGCHAIN_EXECUTABLE));
        const Clock::time_point sent = Clock::now();
        program->signal(number);
        const auto end = waitEnd(sent);
        ASSERT_TRUE(end) << "still running";
        EXPECT_TRUE(WIFSIGNALED(end->first) && WTERMSIG(end->first) == number &&
                    !WCOREDUMP(end->first))
            << describeStatus(end->first);
        EXPECT_LT(end->second, 1.0);
        EXPECT_EQ(program->err(), "");
        stop();
    }
}

TEST_F(Faults, LosingTheDisplayEndsTheProgramWithinASecondSayingSo) {
    const struct {
        const char* path;
        std::vector<std::string> args;
        const char* name;
        const char* out;
    } cases[] = {
        {SPRINGCHAIN_EXECUTABLE, {}, "springchain", ""},
        // An exit callback that reshapes and draws must not reach X or GL.
        {FAULT_PROGRAM, {"exit-draws"}, "faultProgram", "[exit] GL calls 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!server)
            server.emplace();
        ASSERT_NO_FATAL_FAILURE(start(c.path, c.args));
        window.reset(); // it speaks to the server too
        const Clock::time_point lost = Clock::now();
        server->stop();
        const auto end = waitEnd(lost);
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(describeStatus(end->first), "exited with 1");
        EXPECT_LT(end->second, 1.0);
        EXPECT_EQ(program->err(), std::string(c.name) + ": lost the connection to the X display\n");
        EXPECT_EQ(program->out(), c.out);
        stop();
        server.reset();
    }
}

// Another client (xkill's gentler cousins, a confused window manager) destroys the window
// under the running program: its next swap is refused.
TEST_F(Faults, AWindowDestroyedByAnotherClientEndsTheProgramSayingSo) {
    ASSERT_NO_FATAL_FAILURE(start(SPRINGCHAIN_EXECUTABLE));
    const Window id = window->id();
    window.reset();
    XDestroyWindow(server->display(), id);
    XSync(server->display(), False);
    const auto end = waitEnd(Clock::now());
    ASSERT_TRUE(end) << "still running";
    EXPECT_EQ(describeStatus(end->first), "exited with 1");
    const std::string& err = program->err();
    EXPECT_EQ(err.rfind("springchain: the X server refused a request: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
    EXPECT_EQ(program->out(), "");
}

// Xvfb's screen offers no swap control; the others are offered and then fail with an X
// error. Either way frames keep to the target rate, and the X error is not fatal.
TEST_F(Faults, FramesKeepToTheTargetRateWhateverSwapControlDoes) {
    for (const char* offered : {"none", "ext", "mesa", "sgi"}) {
        SCOPED_TRACE(offered);
        ASSERT_NO_FATAL_FAILURE(start(FAULT_PROGRAM, {"swap", offered}));
        const auto end = waitEnd(Clock::now());
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(describeStatus(end->first), "exited with 0");
        EXPECT_EQ(program->err(), "");
        int calls = -1;
        double seconds = 0;
        ASSERT_EQ(std::sscanf(program->out().c_str(), "calls %d seconds %lf", &calls, &seconds), 2)
            << program->out();
        EXPECT_EQ(calls, std::strcmp(offered, "none") == 0 ? 0 : 1);
        // 50 frames at 50 per second: never sooner, and not stalled.
        EXPECT_GE(seconds, 0.95);
        EXPECT_LE(seconds, 3.0);
        stop();
    }
}

} // namespace
