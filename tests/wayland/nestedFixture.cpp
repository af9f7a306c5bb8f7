/*
 * Finds the window's grey content and title bar in grabs of the compositor's output and turns
 * content coordinates into pointer input. SetUp starts the program and waits for its content; from
 * then on the polling methods refresh shot and content together. Pointer moves, clicks and the
 * title bar search work from that last pair without grabbing again, so after the window moves or
 * changes size a poll has to come first.
 */
#include "nestedFixture.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace nested {

using e2e::chainMismatch;
using e2e::describeStatus;
using e2e::isGrey;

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
    // The channel that differs most decides: (200, 200, 200) and (206, 199, 200) are 6 apart.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) <= tolerance;
}

TitleBar titleBar(const Image& image, const Box& content) {
    TitleBar bar;
    // With no row above the content the bar stays empty, which clickButton reports as too few
    // buttons.
    if (content.top < 1)
        return bar;
    // Measured in the middle, clear of the icon at the left and the buttons at the right.
    const int x = content.left + content.width() / 2;
    bar.colour = image.at(x, content.top - 1);
    bar.bottom = content.top - 1;
    bar.top = bar.bottom;
    // Each row is compared with the colour just above the content, not with its neighbour, so a
    // gradient cannot carry the search on indefinitely.
    while (bar.top > 0 && near(image.at(x, bar.top - 1), bar.colour, 6))
        --bar.top;
    // Runs one column past the content, where no pixel is read and icon stays false, so a group
    // reaching the right edge is still closed.
    for (int column = content.left, from = -1; column <= content.right + 1; ++column) {
        bool icon = false;
        for (int y = bar.top + 2; column <= content.right && y <= bar.bottom - 2; ++y)
            icon = icon || !near(image.at(column, y), bar.colour, 40);
        if (icon && from < 0)
            from = column;
        // A group from column 300 to 315 closes at 316: it is 16 wide and its centre is (300 +
        // 315) / 2 = 307.
        if (!icon && from >= 0) {
            // A lone column is the window's edge, not a button.
            if (column - from >= 5)
                bar.buttons.emplace_back((from + column - 1) / 2, (bar.top + bar.bottom) / 2);
            from = -1;
        }
    }
    return bar;
}

NestedTest::NestedTest(wl::Nested::Kind kind, double scale, bool logged, std::string executable)
    : compositor(kind, scale), scale(scale),
      executable(executable.empty() ? SPRINGCHAIN_EXECUTABLE : std::move(executable)) {
    if (logged)
        log.emplace(compositor.sandbox().folder() + "/program.log");
}

void NestedTest::SetUp() {
    std::vector<std::string> environment = compositor.clientEnvironment();
    e2e::Launcher launcher{{executable}, {}};
    // libwayland writes its debug lines to stderr, so stderr goes to the file that the constructor
    // gave to log; both paths must stay the same.
    if (log) {
        environment.push_back("WAYLAND_DEBUG=client");
        launcher = wl::withStderrTo(launcher, compositor.sandbox().folder() + "/program.log");
    }
    program.emplace(launcher, std::vector<std::string>{}, environment);
    // Rounded to whole device pixels: a scale of 1.25 expects 250.
    const int side = static_cast<int>(std::lround(200 * scale));
    ASSERT_TRUE(showsContentOf(side, side))
        << failure("no " + std::to_string(side) + "x" + std::to_string(side) + " grey content");
}

bool NestedTest::showsContentOf(int width, int height) {
    return program->waitFor([&] {
        shot = compositor.grab();
        content = greyContent(shot);
        return content.width() == width && content.height() == height;
    });
}

::testing::AssertionResult NestedTest::settlesAt(int p, int q) {
    std::string mismatch;
    const bool settled = program->waitFor([&] {
        shot = compositor.grab();
        content = greyContent(shot);
        // The width check keeps an empty box from being cropped. The last mismatch outlives the
        // polling, for the failure message.
        mismatch = content.width() < 1 ? "no content" : chainMismatch(crop(shot, content), p, q);
        return mismatch.empty();
    });
    if (settled)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failure("no chain at rest below (" + std::to_string(p) +
                                                    ", " + std::to_string(q) + "): " + mismatch);
}

void NestedTest::movePointer(int x, int y) {
    // For x = 100 the pointer enters at 96; for x = 2 it enters at 6, which keeps it inside the
    // content.
    compositor.movePointer(content.left + (x >= 4 ? x - 4 : x + 4), content.top + y);
    std::this_thread::sleep_for(150ms);
    compositor.movePointer(content.left + x, content.top + y);
}

void NestedTest::click(int x, int y) {
    compositor.click(content.left + x, content.top + y);
}

void NestedTest::clickButton(size_t fromRight) {
    const TitleBar bar = titleBar(shot, content);
    ASSERT_GT(bar.buttons.size(), fromRight) << failure("too few title bar buttons");
    // Of three buttons, 0 from the right is index 2, so an extra button at the left does not shift
    // the count.
    const auto [x, y] = bar.buttons[bar.buttons.size() - 1 - fromRight];
    compositor.click(x, y);
}

std::string NestedTest::endStatus(e2e::Clock::duration timeout) {
    const std::optional<int> status = program->waitExit(timeout);
    return status ? describeStatus(*status) : "still running";
}

std::string NestedTest::err() {
    program->readOutput();
    // With a log, stderr is in its file, and the lines that are not protocol messages are taken
    // from there.
    if (!log)
        return program->err();
    log->update();
    return log->otherLines();
}

std::string NestedTest::failure(const std::string& what) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string picture = std::string(test->test_suite_name()) + "-" + test->name() + ".ppm";
    // Parameterised tests have slashes in their names, which would be taken for folders in the
    // path.
    std::replace(picture.begin(), picture.end(), '/', '_');
    shot.savePpm(picture);
    return what + "; content spans x " + std::to_string(content.left) + ".." +
           std::to_string(content.right) + ", y " + std::to_string(content.top) + ".." +
           std::to_string(content.bottom) + " (output saved as " + picture + "); program " +
           (program->running() ? "running" : describeStatus(*program->waitExit(0s))) +
           ", stderr: " + err() + "; compositor: " + compositor.log();
}

} // namespace nested
