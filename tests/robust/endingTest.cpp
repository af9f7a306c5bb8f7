// How the process ends when endings pile up, and on signals: the real loop and exit handling
// in a child process, on the toolkit's test window.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "testWindow.h"

namespace {

using Action = std::function<void()>;

void escape() {
    ofNotifyKeyPressed(OF_KEY_ESC);
}
void closeRequest() {
    ofNotifyWindowClosed();
}

// At its third frame queues `ending` for the window's next poll; `duringExit` runs inside
// its exit callback.
class EndingApp : public ofBaseApp {
  public:
    EndingApp(Action ending, Action duringExit)
        : ending(std::move(ending)), duringExit(std::move(duringExit)) {}
    ~EndingApp() override { std::fputs("[destroyed]", stderr); }
    void draw() override {
        if (ofGetFrameNum() == 2)
            static_cast<TestWindow*>(ofGetWindowPtr())->post(ending);
    }
    void exit() override {
        std::fputs("[exit]", stderr);
        if (duringExit)
            duringExit();
    }

  private:
    Action ending;
    Action duringExit;
};

[[noreturn]] void run(Action ending, Action duringExit = {}) {
    TestWindow window;
    ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
    ofRunApp(new EndingApp(std::move(ending), std::move(duringExit)));
}

TEST(Endings, ExitRunsOnceAndTheStatusIsZero) {
    const struct {
        const char* name;
        Action ending;
        Action duringExit;
    } cases[] = {
        {"Escape twice in one poll", [] { escape(), escape(); }, {}},
        {"Escape and a close request in one poll", [] { escape(), closeRequest(); }, {}},
        {"a close request and Escape in one poll", [] { closeRequest(), escape(); }, {}},
        {"a close request while exit runs", escape, closeRequest},
        {"Escape while exit runs", closeRequest, escape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(run(c.ending, c.duringExit), ::testing::ExitedWithCode(0),
                    "^\\[exit\\]\\[destroyed\\]$");
    }
}

// A fault that a window system's callback meets is only recorded and said there: the loop
// ends once the platform's call has returned, the app's exit runs once, and the status is 1,
// whatever else the same poll brought.
TEST(Endings, AFaultMetInAPollEndsTheLoopRunsExitOnceAndTheStatusIsOne) {
    const auto fault = [] { ofFault("the window system refused a request"); };
    const struct {
        const char* name;
        Action ending;
    } cases[] = {
        {"a fault", fault},
        {"a fault, then Escape", [fault] { fault(), escape(); }},
        {"Escape, then a fault", [fault] { escape(), fault(); }},
        {"two faults", [fault] { fault(), fault(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            run(c.ending), ::testing::ExitedWithCode(1),
            "^robustTests: the window system refused a request\n\\[exit\\]\\[destroyed\\]$");
    }
}

// The signal ends the loop at once, exit handling runs once, and the process then ends by
// the signal, as it would have had the toolkit not caught it.
TEST(Endings, SignalsEndTheLoopRunExitThenEndTheProcessByTheSignal) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        EXPECT_EXIT(run([number] { std::raise(number); }), ::testing::KilledBySignal(number),
                    "^\\[exit\\]\\[destroyed\\]$");
    }
}

// An impatient user's second Ctrl-C is not held up by exit handling that hangs.
TEST(Endings, ASecondSignalDuringExitEndsTheProcessAtOnce) {
    EXPECT_EXIT(run([] { std::raise(SIGINT); }, [] { std::raise(SIGINT); }),
                ::testing::KilledBySignal(SIGINT), "^\\[exit\\]$");
}

} // namespace
