// The real program and a toolkit test program under faults of their X server: endings that
// pile up, signals, no usable OpenGL, the display going away, and swap control that fails.
// The suite for the Windows build under Wine runs those that concern the program itself.

#include <X11/keysym.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "chainProgram.h"
#include "harness.h"

using namespace e2e;

namespace {

class Faults : public ::testing::Test {
  protected:
    // Starts the program and waits until it is drawing frames.
    void start(const Launcher& launcher, const std::vector<std::string>& args = {}) {
        server->movePointerTo(1279, 1023);
        program.emplace(launcher, args, server->clientEnvironment());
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
        ASSERT_NO_FATAL_FAILURE(start(chainProgram()));
        c.send(*window);
        const auto end = waitEnd(Clock::now());
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(describeStatus(end->first), "exited with 0");
        EXPECT_EQ(program->err(), "");
        EXPECT_EQ(program->out(), "");
        stop();
    }
}

// Ended by the signal itself, as if uncaught, so that a shell or a supervisor sees why. Under
// Wine, SIGINT reaches a Windows program as Ctrl-C, which ends it with Windows' status for
// that, STATUS_CONTROL_C_EXIT (0xC000013A), of which a Unix parent sees the low byte; SIGTERM
// ends it by the signal before the program sees anything.
TEST_F(Faults, SignalsEndTheProgramPromptlyByTheSignal) {
    const struct {
        int number;
        std::string status;
    } cases[] = {
        {SIGINT, windowsBuild ? "exited with " + std::to_string(0xC000013A & 0xFF)
                              : "killed by signal " + std::to_string(SIGINT)},
        {SIGTERM, "killed by signal " + std::to_string(SIGTERM)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.number));
        ASSERT_NO_FATAL_FAILURE(start(chainProgram()));
        const Clock::time_point sent = Clock::now();
        program->signal(c.number);
        const auto end = waitEnd(sent);
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(describeStatus(end->first), c.status);
        EXPECT_LT(end->second, 1.0);
        EXPECT_EQ(program->err(), "");
        stop();
    }
}

// A display with indirect rendering only, on which no context can be made; and, under Wine,
// an OpenGL library that does not load (a native program would not even start: the dynamic
// loader refuses it).
TEST_F(Faults, NoUsableOpenGLEndsTheProgramWithOneLineAndStatusOne) {
    struct Case {
        const char* name;
        std::string env;
    };
    std::vector<Case> cases = {{"indirect rendering only", "LIBGL_ALWAYS_INDIRECT=1"}};
#ifdef BROKEN_GL_DIRECTORY
    cases.push_back({"a broken libGL", "LD_LIBRARY_PATH=" BROKEN_GL_DIRECTORY});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = server->clientEnvironment();
        env.push_back(c.env);
        Process failing(chainProgram(), {}, env);
        const std::optional<int> status = failing.waitExit();
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(describeStatus(*status), "exited with 1");
        const std::string& err = failing.err();
        EXPECT_NE(err.find("OpenGL"), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
        EXPECT_EQ(failing.out(), "");
    }
}

// Exit handling that never returns (a driver's or a library's may wait for good) holds no
// ending up: each is over within the bound, by the status it was ending with, with a line
// that says so after its own.
TEST_F(Faults, AnExitThatNeverReturnsEndsWithinTheBoundSayingSo) {
#ifdef WINE_PREFIX
    const Launcher stuck = underWine(WINE_EXECUTABLE, WINE_PREFIX, STUCK_EXIT_PROGRAM);
#else
    const Launcher stuck{{STUCK_EXIT_PROGRAM}, {}};
#endif
    const std::string bound =
        "stuckExitProgram: exit handling did not finish within 5 s; ended without it\n";
    struct Case {
        const char* name;
        void (*send)(ProgramWindow&, Process&, XServer&);
        std::string status;
        std::string firstLine; // said before the bound's, if anything is
    };
    std::vector<Case> cases = {
        {"Escape", [](ProgramWindow& w, Process&, XServer&) { w.pressKey(XK_Escape); },
         "exited with 0", ""},
        {"a close request", [](ProgramWindow& w, Process&, XServer&) { w.requestClose(); },
         "exited with 0", ""},
        // Under Wine, the console's Ctrl-C.
        {"SIGINT", [](ProgramWindow&, Process& p, XServer&) { p.signal(SIGINT); },
         windowsBuild ? "exited with " + std::to_string(0xC000013A & 0xFF)
                      : "killed by signal " + std::to_string(SIGINT),
         ""},
    };
    if (!windowsBuild)
        cases.push_back({"the window destroyed by another client",
                         [](ProgramWindow& w, Process&, XServer& server) {
                             XDestroyWindow(server.display(), w.id());
                             XSync(server.display(), False);
                         },
                         "exited with 1", "stuckExitProgram: the X server refused a request: "});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start(stuck));
        const Clock::time_point sent = Clock::now();
        c.send(*window, *program, *server);
        window.reset();
        const std::optional<int> status = program->waitExit(8s);
        ASSERT_TRUE(status) << "still running 8 s on; stderr: " << program->err();
        EXPECT_EQ(describeStatus(*status), c.status)
            << "after " << std::chrono::duration<double>(Clock::now() - sent).count() << " s";
        const std::string& err = program->err();
        ASSERT_GE(err.size(), bound.size()) << err;
        EXPECT_EQ(err.substr(err.size() - bound.size()), bound) << err;
        const std::string before = err.substr(0, err.size() - bound.size());
        if (c.firstLine.empty())
            EXPECT_EQ(before, "");
        else
            EXPECT_TRUE(before.rfind(c.firstLine, 0) == 0 && before.find('\n') == before.size() - 1)
                << err;
        EXPECT_EQ(program->out(), "[exit]\n");
        stop();
    }
}

#ifndef WINE_PREFIX
// X faults and the native fault program. Under Wine, the X connection is Wine's: losing it ends
// the process with Xlib's own report, whatever the program does.

TEST_F(Faults, LosingTheDisplayEndsTheProgramWithinASecondSayingSo) {
    const struct {
        Launcher launcher;
        std::vector<std::string> args;
        const char* name;
        const char* out;
    } cases[] = {
        {chainProgram(), {}, "springchain", ""},
        // An exit callback that reshapes and draws must not reach X or GL.
        {{{FAULT_PROGRAM}, {}}, {"exit-draws"}, "faultProgram", "[exit] GL calls 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!server)
            server.emplace();
        ASSERT_NO_FATAL_FAILURE(start(c.launcher, c.args));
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
    ASSERT_NO_FATAL_FAILURE(start(chainProgram()));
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

// Another client destroys the window while a swap waits for the server's reply: the refusal
// comes inside Xlib's wait, where nothing may call back into the connection. Whatever the
// timing, the program ends as it does for a refusal met anywhere else.
TEST_F(Faults, AWindowDestroyedWhileASwapWaitsForTheServerEndsTheProgramSayingSo) {
    Process destroyed(FAULT_PROGRAM, {"destroyed-in-swap"}, server->clientEnvironment());
    const std::optional<int> status = destroyed.waitExit(5s);
    ASSERT_TRUE(status) << "still running 5 s on; stderr: " << destroyed.err();
    EXPECT_EQ(describeStatus(*status), "exited with 1");
    const std::string& err = destroyed.err();
    EXPECT_EQ(err.rfind("faultProgram: the X server refused a request: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
    EXPECT_EQ(destroyed.out(), "[exit]\n");
}

// Xvfb's screen offers no swap control; the others are offered and then fail with an X
// error. Either way frames keep to the target rate, and the X error is not fatal.
TEST_F(Faults, FramesKeepToTheTargetRateWhateverSwapControlDoes) {
    for (const char* offered : {"none", "ext", "mesa", "sgi"}) {
        SCOPED_TRACE(offered);
        ASSERT_NO_FATAL_FAILURE(start({{FAULT_PROGRAM}, {}}, {"swap", offered}));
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
#endif

} // namespace
