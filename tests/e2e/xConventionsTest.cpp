// What a window manager reads off the program's window and asks of it, on a bare X server:
// the conventions hold whether or not a window manager runs.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "netWm.h"

using namespace e2e;

namespace {

class XConventions : public ::testing::Test {
  protected:
    void SetUp() override {
        server.movePointerTo(1279, 1023);
        program.emplace(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{},
                        server.clientEnvironment());
        window.emplace(server, *program);
        ASSERT_EQ(waitUntilChainShows(*program, *window), "");
    }

    XServer server;
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
};

// Read by xprop, as a user or a window manager's author would look.
TEST_F(XConventions, TheWindowCarriesWhatADesktopReads) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window->id());
    // Long enough for every size of the icon.
    Process xprop("xprop", {"-len", "1000000", "-id", id}, server.clientEnvironment());
    ASSERT_TRUE(xprop.waitExit()) << "xprop did not end";
    const std::string& out = xprop.out();
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const struct {
        const char* what;
        std::string line;
    } expected[] = {
        {"the process", "_NET_WM_PID\\(CARDINAL\\) = " + std::to_string(program->pid())},
        {"the machine", "WM_CLIENT_MACHINE\\(STRING\\) = \"" + std::string(host) + "\""},
        {"the close button and the ping",
         "WM_PROTOCOLS\\(ATOM\\): protocols  WM_DELETE_WINDOW, _NET_WM_PING"},
        // Older xprop prints an empty string as nothing, newer as "".
        {"an empty UTF-8 title", "_NET_WM_NAME\\(UTF8_STRING\\) = (\"\")?"},
        {"an empty title", "WM_NAME\\(STRING\\) = (\"\")?"},
        {"a normal window", "_NET_WM_WINDOW_TYPE\\(ATOM\\) = _NET_WM_WINDOW_TYPE_NORMAL"},
        {"the icon", "_NET_WM_ICON\\(CARDINAL\\) = .*"},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)" + e.line + "\n")))
            << e.what << ": no line " << e.line;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const std::string line =
            "Icon (" + std::to_string(size) + " x " + std::to_string(size) + "):";
        EXPECT_NE(out.find(line), std::string::npos) << "no icon of " << size << " pixels";
    }
}

// A window manager pings the window and waits for the answer on the root, as EWMH says.
TEST_F(XConventions, EachPingComesBackOnTheRootWithinATenthOfASecond) {
    const std::unique_ptr<Display, int (*)(Display*)> client(XOpenDisplay(server.name().c_str()),
                                                             XCloseDisplay);
    ASSERT_TRUE(client);
    Display* const dpy = client.get();
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    for (long stamp = 1000; stamp < 1010; ++stamp) {
        const std::optional<Clock::duration> took = pingAnswer(dpy, window->id(), stamp, 1s);
        ASSERT_TRUE(took) << "ping " << stamp << " not answered; " << window->programState();
        const double ms = std::chrono::duration<double, std::milli>(*took).count();
        EXPECT_LT(ms, 100) << "ping " << stamp;
        std::printf("ping %ld answered in %.1f ms\n", stamp, ms);
    }
}

} // namespace
