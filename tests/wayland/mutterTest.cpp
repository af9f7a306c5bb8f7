// The real program under GNOME's compositor, which leaves the title bar to the program's
// libdecor: mutter nested in an Xvfb, driven through XTest and judged by the Xvfb's pixels.

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mutter.h"

using e2e::chainMismatch;
using e2e::describeStatus;
using e2e::Image;
using e2e::isGrey;
using e2e::Process;
using e2e::Rgb;
using namespace std::chrono_literals;

namespace {

// How soon the close button must end the program: far longer than it takes, even on a busy
// machine, and far shorter than the default timeout a hang would run into.
constexpr e2e::Clock::duration promptly = 3s;

// A rectangle of the output, edges included.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Where the window's grey content is: the rows with a long run of the background's exact grey,
// longer than the discs are wide, which nothing else on mutter's output has.
Box greyContent(const Image& image) {
    Box box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0, run = 0; x < image.width; ++x) {
            run = isGrey(image.at(x, y), 204, 0) ? run + 1 : 0;
            if (run >= 60) {
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                box.left = std::min(box.left, x - run + 1);
                box.right = std::max(box.right, x);
            }
        }
    return box;
}

Image crop(const Image& image, const Box& box) {
    Image part;
    part.width = box.width();
    part.height = box.height();
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            part.pixels.push_back(image.at(x, y));
    return part;
}

bool near(Rgb a, Rgb b, int tolerance) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) <= tolerance;
}

// The title bar above the content: its colour, the rows it spans, and the centres of its
// buttons from left to right, each a group of columns where the bar's colour gives way to an
// icon's.
struct TitleBar {
    Rgb colour{0, 0, 0};
    int top = 0, bottom = -1;
    std::vector<std::pair<int, int>> buttons;
};

TitleBar titleBar(const Image& image, const Box& content) {
    TitleBar bar;
    if (content.top < 1)
        return bar;
    const int x = content.left + 4;
    bar.colour = image.at(x, content.top - 1);
    bar.bottom = content.top - 1;
    bar.top = bar.bottom;
    while (bar.top > 0 && near(image.at(x, bar.top - 1), bar.colour, 6))
        --bar.top;
    for (int column = content.left, from = -1; column <= content.right + 1; ++column) {
        bool icon = false;
        for (int y = bar.top + 2; column <= content.right && y <= bar.bottom - 2; ++y)
            icon = icon || !near(image.at(column, y), bar.colour, 40);
        if (icon && from < 0)
            from = column;
        if (!icon && from >= 0) {
            // A lone column is the window's edge, not a button.
            if (column - from >= 5)
                bar.buttons.emplace_back((from + column - 1) / 2, (bar.top + bar.bottom) / 2);
            from = -1;
        }
    }
    return bar;
}

class Mutter : public ::testing::Test {
  protected:
    // Starts the program and waits for its 200x200 content to be drawn grey, when it takes input.
    void SetUp() override {
        program.emplace(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{},
                        mutter.clientEnvironment());
        ASSERT_TRUE(showsContentOf(200, 200)) << failure("no 200x200 grey content");
    }

    // Polls the output until the content has that size.
    bool showsContentOf(int width, int height) {
        return program->waitFor([&] {
            shot = mutter.grab();
            content = greyContent(shot);
            return content.width() == width && content.height() == height;
        });
    }

    // Polls the output until the chain hangs at rest below (p, q) of the content.
    ::testing::AssertionResult settlesAt(int p, int q) {
        std::string mismatch;
        const bool settled = program->waitFor([&] {
            shot = mutter.grab();
            content = greyContent(shot);
            mismatch =
                content.width() < 1 ? "no content" : chainMismatch(crop(shot, content), p, q);
            return mismatch.empty();
        });
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << failure("no chain at rest below (" + std::to_string(p) + ", " +
                          std::to_string(q) + "): " + mismatch);
    }

    // In the content's pixels.
    // Entering the window is no motion: the pointer comes in beside the spot, as a hand brings
    // it, then onto it.
    void movePointer(int x, int y) {
        mutter.movePointer(content.left + (x >= 4 ? x - 4 : x + 4), content.top + y);
        std::this_thread::sleep_for(150ms);
        mutter.movePointer(content.left + x, content.top + y);
    }
    void click(int x, int y) { mutter.click(content.left + x, content.top + y); }

    // Clicks the title bar's button, counted from the right: 0 is close, 1 maximise.
    void clickButton(size_t fromRight) {
        const TitleBar bar = titleBar(shot, content);
        ASSERT_GT(bar.buttons.size(), fromRight) << failure("too few title bar buttons");
        const auto [x, y] = bar.buttons[bar.buttons.size() - 1 - fromRight];
        mutter.click(x, y);
    }

    std::string endStatus(e2e::Clock::duration timeout) {
        const std::optional<int> status = program->waitExit(timeout);
        return status ? describeStatus(*status) : "still running";
    }

    // What was seen, with the last picture saved beside the test binary.
    std::string failure(const std::string& what) {
        std::string picture = std::string("mutter-") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                              ".ppm";
        shot.savePpm(picture);
        program->readOutput();
        return what + "; content spans x " + std::to_string(content.left) + ".." +
               std::to_string(content.right) + ", y " + std::to_string(content.top) + ".." +
               std::to_string(content.bottom) + " (output saved as " + picture + "); program " +
               (program->running() ? "running" : describeStatus(*program->waitExit(0s))) +
               ", stderr: " + program->err() + "; mutter: " + mutter.log();
    }

    wl::Mutter mutter;
    std::optional<Process> program;
    Image shot;
    Box content;
};

TEST_F(Mutter, TheTitleBarIsAboveTheContentWithItsThreeButtons) {
    const TitleBar bar = titleBar(shot, content);
    EXPECT_GE(bar.bottom - bar.top + 1, 20) << failure("no title bar");
    EXPECT_GT(std::abs(std::max({bar.colour.r, bar.colour.g, bar.colour.b}) - 204), 30)
        << failure("the title bar is the content's grey");
    // As wide as the content, but where the buttons' icons are.
    int alongBar = 0;
    for (int x = content.left; x <= content.right; ++x)
        alongBar += near(shot.at(x, bar.top + 2), bar.colour, 6);
    EXPECT_GE(alongBar, 190) << failure("no band above the content");
    // Minimise, maximise and close, at the right.
    ASSERT_EQ(bar.buttons.size(), 3u) << failure("not three buttons");
    EXPECT_GT(bar.buttons.front().first, content.left + content.width() / 2);
    // And the chain drawn in the content, coming to rest below its top-left corner.
    EXPECT_TRUE(settlesAt(0, 0));
    EXPECT_EQ(program->err(), "");
}

TEST_F(Mutter, TheCloseButtonEndsTheProgramWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(clickButton(0));
    EXPECT_EQ(endStatus(promptly), "exited with 0") << failure("not ended");
    EXPECT_EQ(program->out(), "");
    EXPECT_EQ(program->err(), "");
}

TEST_F(Mutter, MaximisedAndRestoredItStillDrawsAndFollowsThePointer) {
    movePointer(100, 60);
    ASSERT_TRUE(settlesAt(100, 60));

    ASSERT_NO_FATAL_FAILURE(clickButton(1));
    const Image output = mutter.grab();
    ASSERT_TRUE(program->waitFor([&] {
        shot = mutter.grab();
        content = greyContent(shot);
        return content.width() == output.width;
    })) << failure("not maximised");
    EXPECT_EQ(content.bottom, output.height - 1) << failure("not maximised to the bottom");
    movePointer(500, 300);
    EXPECT_TRUE(settlesAt(500, 300));

    ASSERT_NO_FATAL_FAILURE(clickButton(1));
    ASSERT_TRUE(showsContentOf(200, 200)) << failure("not restored to 200x200");
    movePointer(150, 100);
    EXPECT_TRUE(settlesAt(150, 100));
    EXPECT_EQ(program->err(), "");
}

TEST_F(Mutter, PressPrintsItsPositionOnce) {
    click(120, 45);
    // A second press: once its line is out, the first release has been handled too, so anything
    // it printed would show before it.
    click(10, 190);
    program->waitFor([&] {
        return program->out().find("[i][mousePressed] x: 10 y: 190\n") != std::string::npos;
    });
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 120 y: 45\n"
                              "[i][mousePressed] x: 10 y: 190\n");
    EXPECT_EQ(program->err(), "");
}

} // namespace
