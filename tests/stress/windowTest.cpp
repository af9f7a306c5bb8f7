// Odd windows: sizes from one pixel to larger than most screens, minimising and restoring,
// and the full-screen and game modes. The view must always match the window, with the scene
// in pixels from its top-left corner.

// Before Xlib, whose macros clash with it.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

using namespace e2e;

namespace {

bool dark(Rgb pixel) {
    return pixel.r < 60 && pixel.g < 60 && pixel.b < 60;
}

// What is wrong with the picture's background at its edges, if anything: a view smaller
// than the window, or placed elsewhere, leaves them uncleared.
std::string cornerMismatch(const Image& image) {
    std::string problems;
    for (const auto& [x, y] : {std::pair(0, image.height - 1), std::pair(image.width - 1, 0),
                               std::pair(image.width - 1, image.height - 1)})
        if (!isGrey(image.at(x, y), 204))
            problems += "no background at (" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    return problems;
}

// The springchain program with its chain hanging at rest below (100, 60), the pointer
// parked off the window and beyond any size it is given.
class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        server.movePointerTo(3199, 2399);
        program.emplace(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{},
                        server.clientEnvironment());
        window.emplace(server, *program);
        ASSERT_EQ(waitUntilChainShows(*program, *window), "");
        window->movePointer(anchorX, anchorY);
        server.movePointerTo(3199, 2399);
        ASSERT_TRUE(
            shows([](const Image& image) { return chainMismatch(image, anchorX, anchorY); }));
    }

    void TearDown() override {
        if (!program || !program->running())
            return;
        window->pressKey(XK_Escape);
        const std::optional<int> status = program->waitExit();
        ASSERT_TRUE(status) << "still running after Escape";
        EXPECT_EQ(describeStatus(*status), "exited with 0");
        EXPECT_EQ(program->err(), "");
    }

    // Polls the window's pixels until mismatch finds nothing wrong.
    ::testing::AssertionResult shows(const std::function<std::string(const Image&)>& mismatch) {
        std::string problems;
        if (program->waitFor([&] {
                problems = mismatch(window->grab());
                return problems.empty();
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << problems << (program->running() ? "" : "; the program has ended");
    }

    void resize(int w, int h) {
        XResizeWindow(server.display(), window->id(), static_cast<unsigned>(w),
                      static_cast<unsigned>(h));
        XSync(server.display(), False);
    }

    static constexpr int anchorX = 100, anchorY = 60;
    // Room for the largest window with the parked pointer beyond it.
    XServer server{"3200x2400x24"};
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
};

TEST_F(Windows, AnySizeIsClearedWholeWithTheSceneKeptAtTheTopLeft) {
    const std::pair<int, int> sizes[] = {{3000, 2000}, {1, 1},    {640, 480},
                                         {1, 2000},    {3000, 1}, {200, 200}};
    for (const auto& size : sizes) {
        // Plain variables, not structured bindings: C++17 lambdas cannot capture those.
        const int w = size.first;
        const int h = size.second;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        resize(w, h);
        ASSERT_TRUE(program->waitFor([&] { return window->size() == size; }));
        ASSERT_TRUE(shows([&](const Image& image) {
            if (w < 200 || h < 200)
                return cornerMismatch(image);
            return cornerMismatch(image) + chainMismatch(image, anchorX, anchorY);
        }));
    }
}

TEST_F(Windows, MinimisedAndRestoredItCarriesOn) {
    // Without a window manager there is nobody to honour an iconify request, so the test does
    // what one does: unmaps the window, and maps it again to restore it.
    Display* const dpy = server.display();
    for (int i = 0; i < 50; ++i) {
        XUnmapWindow(dpy, window->id());
        XMapWindow(dpy, window->id());
    }
    XUnmapWindow(dpy, window->id());
    XSync(dpy, False);
    // A while minimised, as a user would leave it.
    EXPECT_FALSE(program->waitFor([] { return false; }, 500ms));
    ASSERT_TRUE(program->running());
    XMapWindow(dpy, window->id());
    XSync(dpy, False);

    ASSERT_TRUE(window->waitFrames(3));
    EXPECT_TRUE(shows([](const Image& image) { return chainMismatch(image, anchorX, anchorY); }));
    window->movePointer(150, 40);
    EXPECT_TRUE(shows([](const Image& image) { return chainMismatch(image, 150, 40); }));
    window->click(30, 170);
    EXPECT_TRUE(program->waitFor([&] { return !program->out().empty(); }));
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 30 y: 170\n");
}

// The toolkit program of marks, opened full screen (1) or in game mode (2). Xvfb cannot
// change its video mode, so game mode takes the screen as it is.
class Modes : public ::testing::TestWithParam<int> {};

TEST_P(Modes, TheWindowCoversTheScreenAndTheViewMatchesIt) {
    XServer server;
    Display* const dpy = server.display();
    server.movePointerTo(640, 512);
    Process program(WINDOW_MODES_EXECUTABLE, {std::to_string(GetParam())},
                    server.clientEnvironment());

    // The toolkit is told of the screen's size once the window has it.
    ASSERT_TRUE(program.waitFor([&] {
        return program.out().find("size 1280 1024\n") != std::string::npos;
    })) << "stdout: "
        << program.out() << " stderr: " << program.err();
    const Window root = DefaultRootWindow(dpy);
    Window parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(dpy, root, &parent, &parent, &children, &count));
    ASSERT_EQ(count, 1u);
    XWindowAttributes placed{};
    XGetWindowAttributes(dpy, children[0], &placed);
    XFree(children);
    EXPECT_EQ(std::pair(placed.x, placed.y), std::pair(0, 0));
    EXPECT_EQ(std::pair(placed.width, placed.height), std::pair(1280, 1024));

    ProgramWindow window(server, program);
    // One disc 50 pixels in from the top-left corner, one 50 in from the bottom-right.
    std::string problems;
    const bool drawn = program.waitFor([&] {
        const Image image = window.grab();
        problems = cornerMismatch(image);
        for (const auto& [x, y] : {std::pair(50, 50), std::pair(1230, 974)}) {
            if (!dark(image.at(x, y)) || !dark(image.at(x - 17, y)) || !dark(image.at(x, y + 17)))
                problems += "no disc at (" + std::to_string(x) + ", " + std::to_string(y) + ") ";
            if (!isGrey(image.at(x + 23, y), 204) || !isGrey(image.at(x, y - 23), 204))
                problems += "disc at (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") is larger than 40 pixels ";
        }
        return problems.empty();
    });
    EXPECT_TRUE(drawn) << problems;

    // Input arrives in the same pixels as the drawing.
    window.click(1230, 974);
    EXPECT_TRUE(program.waitFor(
        [&] { return program.out().find("[i][mousePressed]") != std::string::npos; }));
    window.pressKey(XK_Escape);
    const std::optional<int> status = program.waitExit();
    ASSERT_TRUE(status) << "still running after Escape";
    EXPECT_EQ(describeStatus(*status), "exited with 0");
    EXPECT_NE(program.out().find("[i][mousePressed] x: 1230 y: 974\n"), std::string::npos)
        << program.out();
    EXPECT_EQ(program.err(), "");
}

INSTANTIATE_TEST_SUITE_P(FullScreenAndGameMode, Modes, ::testing::Values(1, 2));

} // namespace
