// What a window manager reads off the program's window and asks of it, on a bare X server:
// the conventions hold whether or not a window manager runs.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "harness.h"
#include "netWm.h"
#include "syncRequest.h"

using namespace e2e;

namespace {

class XConventions : public ::testing::Test {
  protected:
    void SetUp() override {
        server.movePointerTo(1279, 1023);
        // As a desktop's menu starts it: the startup notice is sent on the same connection.
        std::vector<std::string> env = server.clientEnvironment();
        env.push_back("DESKTOP_STARTUP_ID=springchain-test_TIME1234");
        program.emplace(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, env);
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

        // Older xprop prints an empty string as nothing, newer as "".
        {"an empty UTF-8 title", "_NET_WM_NAME\\(UTF8_STRING\\) = (\"\")?"},
        {"an empty title", "WM_NAME\\(STRING\\) = (\"\")?"},
        {"a normal window", "_NET_WM_WINDOW_TYPE\\(ATOM\\) = _NET_WM_WINDOW_TYPE_NORMAL"},
        {"the icon", "_NET_WM_ICON\\(CARDINAL\\) = .*"},
        {"the launch", "_NET_STARTUP_ID\\(UTF8_STRING\\) = \"springchain-test_TIME1234\""},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)" + e.line + "\n")))
            << e.what << ": no line " << e.line;
    // The close button, the ping and resizes in step with frames, in any order.
    std::smatch protocols;
    ASSERT_TRUE(std::regex_search(out, protocols,
                                  std::regex("(^|\n)WM_PROTOCOLS\\(ATOM\\): protocols  (.*)\n")))
        << "no WM_PROTOCOLS";
    std::set<std::string> names;
    std::istringstream list(protocols[2].str());
    for (std::string name; std::getline(list >> std::ws, name, ',');)
        names.insert(name);
    EXPECT_EQ(names,
              (std::set<std::string>{"WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_SYNC_REQUEST"}));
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

// Queued on the server's connection without waiting, as a fast mouse delivers them: the
// window is at the root's origin.
void queueBurst(Display* dpy, int motions) {
    for (int i = 0; i < motions; ++i)
        XTestFakeMotionEvent(dpy, -1, (i * 37) % 200, (i * 53) % 200, 0);
}

// A ping that comes in the middle of a burst of motions waits for the next frame, as the
// motions do, and is answered then.
TEST_F(XConventions, APingInTheMiddleOfABurstIsAnswered) {
    const std::unique_ptr<Display, int (*)(Display*)> client(XOpenDisplay(server.name().c_str()),
                                                             XCloseDisplay);
    ASSERT_TRUE(client);
    XSelectInput(client.get(), DefaultRootWindow(client.get()), SubstructureNotifyMask);
    for (long stamp = 2000; stamp < 2005; ++stamp) {
        queueBurst(server.display(), 2000);
        XFlush(server.display());
        EXPECT_TRUE(pingAnswer(client.get(), window->id(), stamp, defaultTimeout))
            << "ping " << stamp << " not answered; " << window->programState();
        queueBurst(server.display(), 2000);
        XFlush(server.display());
    }
}

// The program speaks to the X server on one connection: the X-Resource extension names each
// client with the process behind it.
TEST_F(XConventions, TheProgramIsOneClientOfTheServer) {
    int eventBase = 0, errorBase = 0;
    Display* const dpy = server.display();
    ASSERT_TRUE(XResQueryExtension(dpy, &eventBase, &errorBase)) << "no X-Resource extension";
    XResClientIdSpec everyClient{None, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    ASSERT_EQ(XResQueryClientIds(dpy, 1, &everyClient, &count, &ids), Success);
    int connections = 0;
    for (long i = 0; i < count; ++i)
        if (XResGetClientPid(&ids[i]) == program->pid())
            ++connections;
    XResClientIdsDestroy(count, ids);
    EXPECT_EQ(connections, 1) << "connections of pid " << program->pid();
}

// Where no window manager places the window, it is wholly on the screen, at its top left.
TEST_F(XConventions, WithoutAWindowManagerTheWindowIsAtTheOrigin) {
    Display* const dpy = server.display();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(dpy, window->id(), &root, &parent, &children, &count));
    if (children)
        XFree(children);
    ASSERT_EQ(parent, root) << "a top-level window of its own";
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(dpy, window->id(), &attributes));
    EXPECT_EQ(window->appearedAt(), std::pair(0, 0)) << "where the window was first mapped";
    EXPECT_EQ(attributes.border_width, 0);
}

// A frame as the swap logger saw it swapped: when, and the size it was drawn at.
struct Swapped {
    std::int64_t at;
    int width, height;
};

std::vector<Swapped> swapsIn(const std::string& path) {
    std::ifstream log(path);
    std::vector<Swapped> swaps;
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        std::string kind;
        long long at = 0, cpu = 0, threadCpu = 0, instructions = 0;
        int width = 0, height = 0;
        if (fields >> kind && kind == "swap" &&
            fields >> at >> cpu >> threadCpu >> instructions >> width >> height)
            swaps.push_back({at, width, height});
    }
    return swaps;
}

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The test is the window manager, on a bare server: it sends _NET_WM_SYNC_REQUEST with a
// serial, then configures the window to a new size, and reads the counter the window names.
// The program runs with the swap logger preloaded, which logs the size each frame was drawn at
// and holds each swap back 150 ms, so that a counter set before its swap is seen set before it.
class XSyncRequest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.movePointerTo(1279, 1023);
        std::vector<std::string> env = server.clientEnvironment();
        for (const char* entry : {"SWAPLOG_SIZES=1", "SWAPLOG_SLOW_EVERY=1", "SWAPLOG_SLOW_MS=150"})
            env.emplace_back(entry);
        env.push_back("SWAPLOG_FILE=" + log);
        env.push_back(std::string("LD_PRELOAD=") + SWAP_LOG_LIBRARY);
        program.emplace(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, env);
        window.emplace(server, *program);
        ASSERT_EQ(waitUntilChainShows(*program, *window), "");

        Atom* protocols = nullptr;
        int count = 0;
        ASSERT_TRUE(XGetWMProtocols(dpy, window->id(), &protocols, &count));
        const Atom syncRequest = XInternAtom(dpy, "_NET_WM_SYNC_REQUEST", False);
        const bool offered =
            std::find(protocols, protocols + count, syncRequest) != protocols + count;
        XFree(protocols);
        EXPECT_TRUE(offered) << "no _NET_WM_SYNC_REQUEST in WM_PROTOCOLS";
        counter = syncCounterOf(dpy, window->id());
        ASSERT_NE(counter, None) << "no _NET_WM_SYNC_REQUEST_COUNTER";
        const std::optional<std::int64_t> initial = counterValue(dpy, counter);
        ASSERT_TRUE(initial) << "the counter cannot be read";
        // High bits set, so that both halves are taken.
        serial = (std::int64_t{3} << 32) + *initial + 7;
    }

    void TearDown() override { std::remove(log.c_str()); }

    // Sends the request and the configure; when the counter was first read at the serial, or
    // 0 if it never was.
    std::int64_t requestAndResize() {
        sendSyncRequest(dpy, window->id(), serial);
        XResizeWindow(dpy, window->id(), newSize.first, newSize.second);
        XFlush(dpy);
        std::int64_t reached = 0;
        pollUntil(
            [&] {
                value = counterValue(dpy, counter);
                if (value == serial)
                    reached = steadyNs();
                return reached != 0;
            },
            defaultTimeout);
        return reached;
    }

    std::string counterState() const {
        return "the counter is at " + (value ? std::to_string(*value) : std::string("?")) +
               ", not " + std::to_string(serial) + "; " + window->programState();
    }

    // Ended by Escape, so that the logger writes its log at exit: the frames swapped.
    std::vector<Swapped> swapsAtExit() {
        window->pressKey(XK_Escape);
        const std::optional<int> status = program->waitExit();
        if (!status)
            ADD_FAILURE() << "Escape did not end it";
        ended =
            (status ? describeStatus(*status) : "still running") + ", stderr: " + program->err();
        return swapsIn(log);
    }

    const std::pair<int, int> newSize{260, 180};
    const std::string log =
        ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".swaps.log");
    XServer server;
    Display* const dpy = server.display();
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
    XID counter = None;
    std::int64_t serial = 0;
    std::optional<std::int64_t> value;
    std::string ended; // how the program ended, for a log that is missing
};

TEST_F(XSyncRequest, TheCounterReachesTheSerialOnlyOnceAFrameOfTheNewSizeIsSwapped) {
    const std::int64_t reached = requestAndResize();
    ASSERT_NE(reached, 0) << counterState();
    EXPECT_EQ(window->size(), newSize);
    const std::vector<Swapped> swaps = swapsAtExit();
    ASSERT_FALSE(swaps.empty()) << "no swap logged in " << log << "; the program " << ended;
    const auto first = std::find_if(swaps.begin(), swaps.end(), [&](const Swapped& s) {
        return std::pair(s.width, s.height) == newSize;
    });
    ASSERT_NE(first, swaps.end()) << "no frame drawn at 260x180 was swapped";
    EXPECT_LT(first->at, reached) << "the counter reached the serial "
                                  << (first->at - reached) / 1000000.0
                                  << " ms before the first frame at the new size was swapped";
}

TEST_F(XSyncRequest, ARequestInTheMiddleOfABurstIsAnswered) {
    queueBurst(dpy, 3000);
    XFlush(dpy);
    ASSERT_NE(requestAndResize(), 0) << counterState();
    EXPECT_EQ(window->size(), newSize);
}

// A window that is not seen draws no frame: it answers at once, or a window manager resizing
// it would wait for ever.
TEST_F(XSyncRequest, AWindowNotSeenAnswersWithoutAFrame) {
    XUnmapWindow(dpy, window->id());
    XSync(dpy, False);
    const std::int64_t unmapped = steadyNs();
    ASSERT_NE(requestAndResize(), 0) << counterState();
    XMapWindow(dpy, window->id());
    XSync(dpy, False);
    const std::int64_t mapped = steadyNs();
    for (const Swapped& s : swapsAtExit())
        EXPECT_FALSE(s.at > unmapped && s.at < mapped && std::pair(s.width, s.height) == newSize)
            << "a frame at the new size was swapped while the window was unmapped";
}

} // namespace
