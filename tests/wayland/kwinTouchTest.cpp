// A finger on KWin's seat, from the tests' own fake input client (fakeTouch): the program's
// window gets it as a touchscreen's, and the chain follows it as it follows the pointer. KWin's
// output is at the X window's origin at scale 1, so a point of the content is its place on the
// output plus the content's.

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "nestedFixture.h"

using namespace nested;

namespace {

class KWinTouch : public NestedTest {
  protected:
    KWinTouch()
        : NestedTest(wl::Nested::Kind::kwin, 1, true),
          fakeTouch(compositor.sandbox().copyForUser(FAKE_TOUCH_EXECUTABLE)) {}

    // Whether the program holds a wl_touch: KWin 6 gives the seat a touchscreen only while a
    // touch device is there, fakeTouch's, and takes it away with it.
    bool holdsTouch() {
        log->update();
        return log->requestsOn("wl_seat", "get_touch").size() >
               log->requestsOn("wl_touch", "release").size();
    }

    // Steps as fakeTouch takes them, "down", "motion" and "up", with points of the output,
    // sent once the program holds the touchscreen that fakeTouch's device gives the seat.
    ::testing::AssertionResult touch(const std::vector<std::string>& steps) {
        const std::string go = compositor.sandbox().folder() + "/touch-go";
        std::vector<std::string> command{fakeTouch, "after", go};
        command.insert(command.end(), steps.begin(), steps.end());
        Process client(compositor.sandbox().asUser(command), {}, compositor.clientEnvironment());
        const bool held = program->waitFor([&] { return holdsTouch(); });
        std::ofstream{go};
        const std::optional<int> status = client.waitExit();
        std::remove(go.c_str());
        client.readOutput();
        if (!held)
            return ::testing::AssertionFailure()
                   << failure("the program took no wl_touch: KWin gave its seat no touchscreen");
        if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << failure("fakeTouch " + (status ? e2e::describeStatus(*status) : "still running") +
                          ": " + client.err());
    }
    // A point of the content, as steps' coordinates.
    std::vector<std::string> at(int x, int y) const {
        return {std::to_string(content.left + x), std::to_string(content.top + y)};
    }

    bool printed(const std::string& line) {
        return program->waitFor([&] { return program->out().find(line) != std::string::npos; });
    }

    // KWin offers its fake input only to a client whose executable it can read: the
    // sandbox's copy, wherever the build is.
    const std::string fakeTouch;
};

TEST_F(KWinTouch, ATapMovesTheChainThereAndPrintsItsPosition) {
    std::vector<std::string> tap{"down"};
    for (const std::string& c : at(160, 40))
        tap.push_back(c);
    tap.push_back("up");
    ASSERT_TRUE(touch(tap));
    EXPECT_TRUE(printed("[i][mousePressed] x: 160 y: 40\n")) << failure("no press line");
    EXPECT_TRUE(settlesAt(160, 40));
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 160 y: 40\n");
    EXPECT_EQ(err(), "");
}

TEST_F(KWinTouch, ASlideLeavesTheChainBelowWhereTheFingerLanded) {
    std::vector<std::string> slide{"down"};
    for (const std::string& c : at(60, 100))
        slide.push_back(c);
    for (int step = 1; step <= 8; ++step) {
        slide.push_back("motion");
        for (const std::string& c : at(60 + 10 * step, 100 + 8 * step))
            slide.push_back(c);
    }
    slide.push_back("up");
    ASSERT_TRUE(touch(slide));
    EXPECT_TRUE(printed("[i][mousePressed] x: 60 y: 100\n")) << failure("no press line");
    EXPECT_TRUE(settlesAt(60, 100));
    EXPECT_EQ(err(), "");
}

// KWin's own: a tap there neither presses nor moves the chain. Once a tap in the content after
// it has printed its line, anything the first printed would show before it.
TEST_F(KWinTouch, ATapOnTheTitleBarIsKWinsAndPrintsNothing) {
    const TitleBar bar = titleBar(shot, content);
    ASSERT_GE(bar.bottom - bar.top + 1, 20) << failure("no title bar");
    std::vector<std::string> taps{"down", std::to_string(content.left + content.width() / 2),
                                  std::to_string((bar.top + bar.bottom) / 2), "up", "down"};
    for (const std::string& c : at(30, 150))
        taps.push_back(c);
    taps.push_back("up");
    ASSERT_TRUE(touch(taps));
    EXPECT_TRUE(printed("[i][mousePressed] x: 30 y: 150\n")) << failure("no press line");
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 30 y: 150\n");
    EXPECT_EQ(err(), "");
}

} // namespace
