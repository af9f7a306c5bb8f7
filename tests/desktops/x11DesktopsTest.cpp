// The X11 build under the window managers of the desktops people have, on the screens they have:
// a Raspberry Pi's display, older and common laptops, a desktop's monitor.

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "harness.h"
#include "shownSizes.h"
#include "windowManager.h"

using namespace e2e;

namespace {

struct Screen {
    int width, height;
};

struct Case {
    WindowManager::Kind kind;
    Screen screen;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << WindowManager::name(c.kind) << " on " << c.screen.width << "x" << c.screen.height;
}

// A grab that the window manager's resize, between the size read and the pixels, turns down.
std::optional<Image> grab(const ProgramWindow& window) {
    try {
        return window.grab();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// The window's _NET_WM_STATE, as atom names.
std::vector<std::string> netWmState(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> names;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            if (char* name = XGetAtomName(display, reinterpret_cast<const Atom*>(data)[i])) {
                names.emplace_back(name);
                XFree(name);
            }
    if (data)
        XFree(data);
    return names;
}

class X11Desktops : public ::testing::TestWithParam<Case> {};

TEST_P(X11Desktops, ShowsTheWindowAt200x200AndItTakesInput) {
    const auto [kind, screen] = GetParam();
    if (!WindowManager::installed(kind))
        GTEST_SKIP() << WindowManager::name(kind) << " is not installed "
                     << "(scripts/install-deps.sh test)";
    XServer server(std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24");
    WindowManager manager(server, kind);
    ShownSizes sizes(server.name());
    // In a corner, out of the window's way until the press.
    server.movePointerTo(screen.width - 1, screen.height - 1);
    Process program(SPRINGCHAIN_EXECUTABLE, {}, server.clientEnvironment());
    std::optional<ProgramWindow> found;
    try {
        found.emplace(server, program);
    } catch (const std::runtime_error& e) {
        FAIL() << e.what() << "; " << WindowManager::name(kind) << ": " << manager.log();
    }
    ProgramWindow& window = *found;

    // Drawing grey, and at the size the window manager leaves it at, which it may change after
    // the program's request. The chain hangs from the top left corner at first: the bottom
    // right one is grey from the first grey frame on.
    ASSERT_TRUE(program.waitFor([&] {
        const std::optional<Image> image = grab(window);
        return image && image->width > 0 &&
               isGrey(image->at(image->width - 1, image->height - 1), 204);
    })) << "no grey frame; "
        << window.programState();
    program.waitFor([&] { return window.size() == std::pair(200, 200); }, 5s);
    window.waitFrames(10);
    const auto [width, height] = window.size();
    const std::vector<std::string> state = netWmState(server.display(), window.id());
    const std::vector<std::pair<int, int>> shown = sizes.of(window.id());
    // The figures a change of the program is judged by, in the test's log.
    std::string stateText;
    for (const auto& name : state)
        stateText += name + " ";
    std::cout << "[   seen   ] " << WindowManager::name(kind) << " " << screen.width << "x"
              << screen.height << ": " << width << "x" << height << " " << stateText << "shown at "
              << describe(shown) << std::endl;

    EXPECT_EQ(window.size(), std::pair(200, 200));
    for (const char* maximised : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                  "_NET_WM_STATE_FULLSCREEN"})
        EXPECT_EQ(std::count(state.begin(), state.end(), maximised), 0) << maximised;
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{200, 200}}))
        << "shown at " << describe(shown);

    // mutter 48 may still have a window of its own over the new frame, which a press would go
    // to.
    ASSERT_TRUE(window.pointInto(100, 50)) << "the pointer never reached the window";
    window.click(100, 50);
    EXPECT_TRUE(program.waitFor([&] {
        return program.out().find("[i][mousePressed] x: 100 y: 50\n") != std::string::npos;
    })) << "printed: "
        << program.out() << "; " << window.programState();

    window.pressKey(XK_Escape);
    const std::optional<int> status = program.waitExit();
    ASSERT_TRUE(status) << "Escape did not end it";
    EXPECT_EQ(describeStatus(*status), "exited with 0") << program.err();
}

// A Raspberry Pi's touch display, an older laptop's, the common laptop's, a desktop monitor's.
std::vector<Case> cases() {
    std::vector<Case> all;
    for (const auto kind : {WindowManager::Kind::openbox, WindowManager::Kind::xfwm4,
                            WindowManager::Kind::mutter, WindowManager::Kind::kwin})
        for (const Screen screen : {Screen{800, 480}, {1024, 768}, {1366, 768}, {1920, 1080}})
            all.push_back({kind, screen});
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const char* const names[] = {"Openbox", "Xfwm4", "Mutter", "KWin"};
    return names[static_cast<int>(info.param.kind)] + std::string("_") +
           std::to_string(info.param.screen.width) + "x" + std::to_string(info.param.screen.height);
}

INSTANTIATE_TEST_SUITE_P(Under, X11Desktops, ::testing::ValuesIn(cases()), caseName);

} // namespace
