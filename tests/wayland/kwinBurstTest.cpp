// Bursts of pointer input from KWin's fake input, thousands of motions sent in one write, which
// KWin hands the program as it reads them, inside a frame interval: the program, which reads
// its socket once a frame, takes them all, in order, and ends or answers KWin's ping among them
// as it does between them. The probe prints each callback it gets.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "nestedFixture.h"

using namespace nested;

namespace {

using Points = std::vector<std::pair<int, int>>;

// Linux's key code of Escape.
constexpr int escapeKey = 1;

// Lines of the probe's pointer callbacks, in order.
std::vector<std::string> pointerLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        if (out.compare(at, 13, "[probe] mouse") == 0)
            lines.push_back(out.substr(at, end - at));
    return lines;
}

// count points along the rows of the area, a unit apart, each row the way back from the one
// before: each a motion to a unit of its own.
Points zigzag(const Box& area, size_t count) {
    const int width = area.width();
    if (count > static_cast<size_t>(width * area.height()))
        throw std::invalid_argument("more points than the area has units");
    Points points;
    for (size_t i = 0; i < count; ++i) {
        const int row = static_cast<int>(i) / width;
        const int column = static_cast<int>(i) % width;
        points.emplace_back(row % 2 ? area.right - column : area.left + column, area.top + row);
    }
    return points;
}

// Where two lists of lines part, for failure messages.
std::string firstDifference(const std::vector<std::string>& seen,
                            const std::vector<std::string>& expected) {
    size_t i = 0;
    while (i < seen.size() && i < expected.size() && seen[i] == expected[i])
        ++i;
    if (i == seen.size() && i == expected.size())
        return "";
    return "line " + std::to_string(i) + " of " + std::to_string(seen.size()) + " is \"" +
           (i < seen.size() ? seen[i] : "(none)") + "\", not \"" +
           (i < expected.size() ? expected[i] : "(none)") + "\"";
}

class KWinBurst : public NestedTest {
  protected:
    KWinBurst()
        : NestedTest(wl::Nested::Kind::kwin, 1, true, PROBE_EXECUTABLE),
          fakeTouch(compositor.sandbox().copyForUser(FAKE_TOUCH_EXECUTABLE)) {}

    // Points of the content as fakeTouch's pointer steps.
    std::vector<std::string> pointerSteps(const Points& points) const {
        std::vector<std::string> steps;
        for (const auto& [x, y] : points) {
            steps.push_back("pointer");
            steps.push_back(std::to_string(content.left + x));
            steps.push_back(std::to_string(content.top + y));
        }
        return steps;
    }

    // Starts fakeTouch with these steps, sent in one burst.
    void startInput(const std::vector<std::string>& steps) {
        std::vector<std::string> command{fakeTouch};
        command.insert(command.end(), steps.begin(), steps.end());
        input.emplace(compositor.sandbox().asUser(command), std::vector<std::string>{},
                      compositor.clientEnvironment());
    }

    // Waits until KWin has read every step, the program's output read meanwhile: the probe
    // prints a line for each motion, more than a pipe holds.
    ::testing::AssertionResult inputSent() {
        program->waitFor([&] { return !input->running(); });
        const std::optional<int> status = input->waitExit();
        input->readOutput();
        if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << failure("fakeTouch " + (status ? e2e::describeStatus(*status) : "still running") +
                          ": " + input->err());
    }

    // The pointer in the content at (x, y), where the program has seen it move: entering is no
    // motion, so it comes in beside the spot first.
    ::testing::AssertionResult pointerAt(int x, int y) {
        startInput(pointerSteps({{x + 4, y}}));
        if (::testing::AssertionResult sent = inputSent(); !sent)
            return sent;
        startInput(pointerSteps({{x, y}}));
        if (::testing::AssertionResult sent = inputSent(); !sent)
            return sent;
        const std::string line =
            "[probe] mouseMoved " + std::to_string(x) + " " + std::to_string(y) + "\n";
        if (program->waitFor([&] { return program->out().find(line) != std::string::npos; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << failure("the pointer never reached the program");
    }

    // How the program ended, its output read meanwhile: the probe may still be printing the
    // burst's lines as it ends.
    std::string endedStatus() {
        program->waitFor([&] { return false; }, promptly);
        return endStatus(0s);
    }
    size_t exits() {
        size_t count = 0;
        const std::string& out = program->out();
        for (size_t at = 0; (at = out.find("[probe] exit\n", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }

    // KWin offers its fake input only to a client whose executable it can read: the
    // sandbox's copy, wherever the build is.
    const std::string fakeTouch;
    std::optional<e2e::Process> input;
};

// Thousands of passive motions, a press, and motions with the button held, all in one burst: the
// chain comes to rest below the last motion before the press, the press line has the press's
// place, and the callbacks come in the order of the motions.
TEST_F(KWinBurst, ABurstIsTakenWholeAndInOrder) {
    ASSERT_TRUE(pointerAt(100, 100));
    const size_t before = pointerLines(program->out()).size();
    const Points passive = zigzag({10, 10, 189, 189}, 3000);
    const Points held = zigzag({20, 150, 120, 190}, 300);
    std::vector<std::string> steps = pointerSteps(passive);
    steps.push_back("press");
    for (const std::string& step : pointerSteps(held))
        steps.push_back(step);
    steps.push_back("release");
    startInput(steps);
    ASSERT_TRUE(inputSent());

    const auto at = [](const std::pair<int, int>& point) {
        return std::to_string(point.first) + " " + std::to_string(point.second);
    };
    std::vector<std::string> expected;
    for (const auto& point : passive)
        expected.push_back("[probe] mouseMoved " + at(point));
    expected.push_back("[probe] mousePressed " + at(passive.back()) + " 0");
    for (const auto& point : held)
        expected.push_back("[probe] mouseDragged " + at(point) + " 0");
    expected.push_back("[probe] mouseReleased " + at(held.back()) + " 0");
    expected.push_back("[probe] mouseReleased");
    std::vector<std::string> seen;
    program->waitFor([&] {
        const std::vector<std::string> lines = pointerLines(program->out());
        seen.assign(lines.begin() + static_cast<long>(std::min(before, lines.size())), lines.end());
        return seen.size() >= expected.size();
    });
    EXPECT_EQ(firstDifference(seen, expected), "") << failure("the callbacks came otherwise");
    EXPECT_TRUE(settlesAt(passive.back().first, passive.back().second));
    const std::string pressLine = "[i][mousePressed] x: " + std::to_string(passive.back().first) +
                                  " y: " + std::to_string(passive.back().second) + "\n";
    EXPECT_NE(program->out().find(pressLine), std::string::npos) << program->out().substr(0, 400);
    EXPECT_EQ(err(), "");
}

// Escape in the middle of a burst ends the program as Escape does, status 0, the exit callback
// once.
TEST_F(KWinBurst, EscapeInABurstEndsWithStatusZero) {
    ASSERT_TRUE(pointerAt(100, 100));
    std::vector<std::string> steps = pointerSteps(zigzag({10, 10, 189, 99}, 1500));
    steps.push_back("key");
    steps.push_back(std::to_string(escapeKey));
    for (const std::string& step : pointerSteps(zigzag({10, 100, 189, 189}, 1500)))
        steps.push_back(step);
    startInput(steps);
    EXPECT_TRUE(inputSent());
    EXPECT_EQ(endedStatus(), "exited with 0");
    EXPECT_EQ(exits(), 1u);
    EXPECT_EQ(err(), "");
}

// SIGTERM while a burst comes in ends it by the signal, the exit callback once.
TEST_F(KWinBurst, SigtermInABurstEndsItByTheSignal) {
    ASSERT_TRUE(pointerAt(100, 100));
    const Points passive = zigzag({10, 10, 189, 189}, 3000);
    startInput(pointerSteps(passive));
    const std::string first = "[probe] mouseMoved " + std::to_string(passive[0].first) + " " +
                              std::to_string(passive[0].second) + "\n";
    ASSERT_TRUE(program->waitFor([&] { return program->out().find(first) != std::string::npos; }))
        << failure("the burst never reached the program");
    program->signal(SIGTERM);
    EXPECT_EQ(endedStatus(), "killed by signal " + std::to_string(SIGTERM));
    EXPECT_EQ(exits(), 1u);
    EXPECT_EQ(err(), "");
}

// KWin pings a window as it activates it. Another window of the program's, opened later, takes
// the focus and covers most of the probe's; a press on the probe's strip left uncovered, in the
// middle of a burst there, activates it again: KWin's ping is answered within the frame that read
// it, before its next commit, and the burst's callbacks still come in order.
TEST_F(KWinBurst, KWinsPingInABurstIsAnsweredWithinTheFrame) {
    const Box probe = content;
    Process other(SPRINGCHAIN_EXECUTABLE, {}, compositor.clientEnvironment());
    Box both;
    ASSERT_TRUE(program->waitFor([&] {
        shot = compositor.grab();
        both = greyContent(shot);
        return both.right > probe.right && both.bottom > probe.bottom;
    })) << failure("the second window did not appear beside the probe's");
    // The other window's content ends where the grey does. The probe's strip left of it is
    // narrowed by the margin beside it where KWin resizes that window, and gone over three
    // times.
    const int strip = (both.right - 199 - probe.left) / 3;
    ASSERT_GE(strip, 4) << failure("the second window covers all of the probe's");
    ASSERT_TRUE(pointerAt(2, 100));
    log->update();
    const size_t pingsBefore = log->eventsOn("xdg_wm_base", "ping").size();
    const size_t linesBefore = pointerLines(program->out()).size();

    Points passive;
    for (int round = 0; round < 3; ++round)
        for (const auto& point : zigzag({1, 5, strip, 195}, 150 * static_cast<size_t>(strip)))
            passive.push_back(point);
    std::vector<std::string> steps = pointerSteps(passive);
    steps.push_back("press");
    for (const std::string& step : pointerSteps(zigzag({1, 100, strip, 150}, 100)))
        steps.push_back(step);
    steps.push_back("release");
    startInput(steps);
    ASSERT_TRUE(inputSent());
    const std::string pressed = "[probe] mousePressed " + std::to_string(passive.back().first) +
                                " " + std::to_string(passive.back().second) + " 0\n";
    ASSERT_TRUE(program->waitFor([&] {
        log->update();
        return log->eventsOn("xdg_wm_base", "ping").size() > pingsBefore &&
               program->out().find(pressed) != std::string::npos;
    })) << failure("no ping after the press on the probe's window");
    // Its answer, and a frame drawn after it.
    program->waitFor([&] {
        log->update();
        const auto commits = log->toplevelRequests("commit");
        return !commits.empty() &&
               commits.back().line > log->eventsOn("xdg_wm_base", "ping").back().line;
    });
    const auto pings = log->eventsOn("xdg_wm_base", "ping");
    const auto pongs = log->requestsOn("xdg_wm_base", "pong");
    const auto commits = log->toplevelRequests("commit");
    for (size_t i = pingsBefore; i < pings.size(); ++i) {
        size_t nextCommit = SIZE_MAX;
        for (const auto& commit : commits)
            if (commit.line > pings[i].line && commit.line < nextCommit)
                nextCommit = commit.line;
        bool answered = false;
        for (const auto& pong : pongs)
            answered = answered || (pong.arguments == pings[i].arguments &&
                                    pong.line > pings[i].line && pong.line < nextCommit);
        EXPECT_TRUE(answered) << "ping(" << pings[i].arguments
                              << ") not answered before the next frame";
    }
    const std::vector<std::string> lines = pointerLines(program->out());
    std::vector<std::string> moved(lines.begin() + static_cast<long>(linesBefore), lines.end());
    moved.resize(std::min(moved.size(), passive.size()));
    std::vector<std::string> expected;
    for (const auto& [x, y] : passive)
        expected.push_back("[probe] mouseMoved " + std::to_string(x) + " " + std::to_string(y));
    EXPECT_EQ(firstDifference(moved, expected), "") << failure("the motions came otherwise");
    EXPECT_EQ(err(), "");
}

} // namespace
