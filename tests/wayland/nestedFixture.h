#pragma once

// The program in a desktop compositor nested in an Xvfb, judged by the Xvfb's pixels of the
// compositor's output: where its content is, the title bar above it and the chain in it.

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nested.h"
#include "protocolLog.h"

namespace nested {

using e2e::Image;
using e2e::Process;
using e2e::Rgb;
using namespace std::chrono_literals;

// How soon the close button must end the program: far longer than it takes, even on a busy
// machine, and far shorter than the default timeout a hang would run into.
constexpr e2e::Clock::duration promptly = 3s;

using wl::Box;
using wl::greyContent;
Image crop(const Image& image, const Box& box);
bool near(Rgb a, Rgb b, int tolerance);

// The title bar above the content: its colour, the rows it spans, and the centres of its
// buttons from left to right, each a group of columns where the bar's colour gives way to an
// icon's.
struct TitleBar {
    Rgb colour{0, 0, 0};
    int top = 0, bottom = -1;
    std::vector<std::pair<int, int>> buttons;
};
TitleBar titleBar(const Image& image, const Box& content);

class NestedTest : public ::testing::Test {
  protected:
    // logged: the program's requests logged by libwayland, for checks of what it asks;
    // executable: the program run, springchain when empty.
    explicit NestedTest(wl::Nested::Kind kind, double scale = 1, bool logged = false,
                        std::string executable = "");

    // Starts the program and waits for its 200x200 content, in device pixels by the scale, to
    // be drawn grey, when it takes input.
    void SetUp() override;

    // Polls the output until the content has that size.
    bool showsContentOf(int width, int height);
    // Polls the output until the chain hangs at rest below (p, q) of the content (scale 1).
    ::testing::AssertionResult settlesAt(int p, int q);

    // In the content's device pixels.
    // Entering the window is no motion: the pointer comes in beside the spot, as a hand brings
    // it, then onto it.
    void movePointer(int x, int y);
    void click(int x, int y);
    // Clicks the title bar's button, counted from the right: 0 is close, 1 maximise.
    void clickButton(size_t fromRight);

    std::string endStatus(e2e::Clock::duration timeout);
    // What the program wrote on stderr, beside libwayland's log if there is one.
    std::string err();
    // What was seen, with the last picture saved beside the test binary.
    std::string failure(const std::string& what);

    wl::Nested compositor;
    const double scale;
    const std::string executable;
    std::optional<wl::ProtocolLog> log;
    std::optional<Process> program;
    Image shot;
    Box content;
};

} // namespace nested
