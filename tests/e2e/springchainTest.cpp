// The real program in a real X server, driven by real input and judged by its pixels.

// Before Xlib, whose macros clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "chainProgram.h"
#include "harness.h"

using namespace e2e;

namespace {

class Springchain : public ::testing::Test {
  protected:
    // Opens the program's window and waits until it is drawing frames and taking input.
    // env: NAME=value entries beside the server's; unset: variables to take away.
    void start(const std::vector<std::string>& args = {}, const Launcher& launcher = chainProgram(),
               const std::vector<std::string>& env = {},
               const std::vector<std::string>& unset = {}) {
        // Out of the window's way for good, so that nothing moves the chain unasked.
        server.movePointerTo(1279, 1023);
        std::vector<std::string> environment = server.clientEnvironment();
        environment.insert(environment.end(), env.begin(), env.end());
        program.emplace(launcher, args, environment, unset);
        window.emplace(server, *program);
        ASSERT_EQ(waitUntilChainShows(*program, *window), "");
    }

    // Polls the window's pixels until the chain hangs at rest below (p, q).
    ::testing::AssertionResult settlesAt(int p, int q) {
        std::string mismatch;
        const bool settled = program->waitFor([&] {
            mismatch = chainMismatch(window->grab(), p, q);
            return mismatch.empty();
        });
        if (settled)
            return ::testing::AssertionSuccess();
        return failure("no chain at rest below (" + std::to_string(p) + ", " + std::to_string(q) +
                       "): " + mismatch);
    }

    ::testing::AssertionResult failure(const std::string& what) {
        if (!program->running())
            return ::testing::AssertionFailure()
                   << what << " (program " << describeStatus(*program->waitExit(0s))
                   << ", stderr: " << program->err() << ")";
        std::string picture = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(picture.begin(), picture.end(), '/', '_');
        picture += ".ppm";
        window->grab().savePpm(picture);
        return ::testing::AssertionFailure() << what << " (window saved as " << picture << ")";
    }

    // Input queued on the server's connection and sent in one go, as a fast mouse delivers it
    // between two frames: motions in window coordinates, XTest's in the root's.
    void queueMotion(int x, int y) {
        if (!origin) {
            Window child = 0;
            origin.emplace();
            XTranslateCoordinates(server.display(), window->id(),
                                  DefaultRootWindow(server.display()), 0, 0, &origin->first,
                                  &origin->second, &child);
        }
        XTestFakeMotionEvent(server.display(), -1, origin->first + x, origin->second + y, 0);
    }
    void queueMotions(int count, int toX, int toY) {
        for (int i = 0; i < count; ++i)
            queueMotion((i * 37) % 200, (i * 53) % 200);
        queueMotion(toX, toY);
    }
    void queueButton(unsigned int number, bool down) {
        XTestFakeButtonEvent(server.display(), number, down, 0);
    }

    std::string endStatus() {
        const std::optional<int> status = program->waitExit();
        return status ? describeStatus(*status) : "still running";
    }

    XServer server;
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
    std::optional<std::pair<int, int>> origin;
};

TEST_F(Springchain, OpensA200By200WindowWithAGreyBackground) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(window->size(), std::pair(200, 200));
    const Image image = window->grab();
    EXPECT_EQ(backgroundMismatch(image), "");
}

// As a window manager sees it: a window mapped at the 1024x768 it is opened at would be
// maximised on a small screen, and kept so. Watched on a connection of its own, from before the
// program starts, for every top-level window mapped and the size it had then.
TEST_F(Springchain, IsFirstMappedAtTheSizeSetupAskedFor) {
    Display* const watcher = XOpenDisplay(server.name().c_str());
    ASSERT_NE(watcher, nullptr);
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
    XSync(watcher, False);
    ASSERT_NO_FATAL_FAILURE(start());
    XSync(watcher, False);
    std::map<Window, std::pair<int, int>> sizes;
    std::vector<std::string> mapped;
    std::string mappedProgram;
    while (XPending(watcher) > 0) {
        XEvent event;
        XNextEvent(watcher, &event);
        if (event.type == CreateNotify)
            sizes[event.xcreatewindow.window] = {event.xcreatewindow.width,
                                                 event.xcreatewindow.height};
        else if (event.type == ConfigureNotify)
            sizes[event.xconfigure.window] = {event.xconfigure.width, event.xconfigure.height};
        else if (event.type == MapNotify && !event.xmap.override_redirect) {
            const auto [w, h] = sizes[event.xmap.window];
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            mapped.push_back(size);
            if (event.xmap.window == window->id() && mappedProgram.empty())
                mappedProgram = size;
        }
    }
    XCloseDisplay(watcher);
    EXPECT_EQ(mappedProgram, "200x200");
    for (const std::string& size : mapped)
        EXPECT_EQ(size, "200x200") << "a top-level window was mapped at another size";
}

TEST_F(Springchain, HangsFromTheTopLeftCornerBeforeThePointerMoves) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(settlesAt(0, 0));
}

// With no window manager the window appears at the screen's top left, here under a pointer
// that does not move: that is no motion, so the chain hangs from the corner until it moves.
TEST_F(Springchain, AppearingUnderAStillPointerLeavesTheChainAtRestUntilThePointerMoves) {
    server.movePointerTo(100, 100);
    program.emplace(chainProgram(), std::vector<std::string>{}, server.clientEnvironment());
    window.emplace(server, *program);
    ASSERT_EQ(waitUntilChainShows(*program, *window), "");
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = -1, y = -1;
    unsigned int buttons = 0;
    XQueryPointer(server.display(), window->id(), &root, &child, &rootX, &rootY, &x, &y, &buttons);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < 200 && y < 200)
        << "the pointer is at (" << x << ", " << y << ") in the window, not over it";
    EXPECT_TRUE(settlesAt(0, 0));
    window->movePointer(130, 80);
    EXPECT_TRUE(settlesAt(130, 80));
}

TEST_F(Springchain, FollowsThePointerAndSettlesBelowIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto& [p, q] : {std::pair(100, 60), std::pair(30, 115), std::pair(165, 15)}) {
        SCOPED_TRACE("pointer at (" + std::to_string(p) + ", " + std::to_string(q) + ")");
        window->movePointer(p, q);
        EXPECT_TRUE(settlesAt(p, q));
    }
}

TEST_F(Springchain, PressPrintsItsPositionOnceAndReleasePrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    window->click(120, 45, Button1);
    // A second press, with another button: once its line is out, the first release has been
    // handled too, so anything it printed would show before it.
    window->click(10, 190, Button3);
    program->waitFor([&] { return program->out().find("y: 190\n") != std::string::npos; });
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 120 y: 45\n"
                              "[i][mousePressed] x: 10 y: 190\n");
}

TEST_F(Springchain, DraggingLeavesTheChainWhereItWasUntilThePointerMovesFree) {
    ASSERT_NO_FATAL_FAILURE(start());
    window->movePointer(100, 50);
    ASSERT_TRUE(settlesAt(100, 50));

    window->button(Button1, true);
    for (int step = 1; step <= 10; ++step)
        window->movePointer(100 - 6 * step, 50 + 7 * step);
    // Enough frames for the chain to have swung well away, had the drag moved its target.
    ASSERT_TRUE(window->waitFrames(25));
    const std::string mismatch = chainMismatch(window->grab(), 100, 50);
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    window->button(Button1, false);
    window->movePointer(60, 100);
    EXPECT_TRUE(settlesAt(60, 100));
}

// Thousands of motions, a press and a drag, all sent at once, within about a frame: each is
// taken in the order it came, so the chain hangs below the last free motion and the press is
// where that motion left the pointer. Released, the pointer moves the chain again.
TEST_F(Springchain, ABurstBetweenTwoFramesIsTakenInOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(window->pointInto(10, 10));
    queueMotions(3000, 70, 110);
    queueButton(Button1, true);
    for (int step = 1; step <= 500; ++step)
        queueMotion(70 + step % 120, 110 - step % 100);
    XFlush(server.display());
    EXPECT_TRUE(settlesAt(70, 110));
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 70 y: 110\n");
    // Wine may follow the release with a motion to where the pointer is: that one is free.
    queueButton(Button1, false);
    queueMotion(60, 150);
    XFlush(server.display());
    EXPECT_TRUE(settlesAt(60, 150));
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 70 y: 110\n");
}

enum class Ending { escape, closeRequest, sigterm };

// Names for test listings, in place of raw bytes.
void PrintTo(Ending ending, std::ostream* out) {
    *out << (ending == Ending::escape         ? "Escape"
             : ending == Ending::closeRequest ? "close request"
                                              : "SIGTERM");
}

class SpringchainInABurst : public Springchain, public ::testing::WithParamInterface<Ending> {};

// Ended in the middle of a burst of motions, it ends as it would at rest.
TEST_P(SpringchainInABurst, EndsAsAtRest) {
    if (windowsBuild && GetParam() == Ending::sigterm)
        GTEST_SKIP() << "a signal to Wine is Wine's to take";
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(window->pointInto(10, 10));
    queueMotions(2000, 50, 50);
    switch (GetParam()) {
    case Ending::escape:
        XSetInputFocus(server.display(), window->id(), RevertToPointerRoot, CurrentTime);
        XTestFakeKeyEvent(server.display(), XKeysymToKeycode(server.display(), XK_Escape), True, 0);
        XTestFakeKeyEvent(server.display(), XKeysymToKeycode(server.display(), XK_Escape), False,
                          0);
        break;
    case Ending::closeRequest:
        window->requestClose();
        break;
    case Ending::sigterm:
        XFlush(server.display());
        program->signal(SIGTERM);
        break;
    }
    queueMotions(2000, 150, 150);
    XFlush(server.display());
    EXPECT_EQ(endStatus(), GetParam() == Ending::sigterm ? "killed by signal 15" : "exited with 0");
    EXPECT_EQ(program->err(), "");
}

INSTANTIATE_TEST_SUITE_P(, SpringchainInABurst,
                         ::testing::Values(Ending::escape, Ending::closeRequest, Ending::sigterm),
                         [](const auto& info) {
                             return info.param == Ending::escape         ? "Escape"
                                    : info.param == Ending::closeRequest ? "CloseRequest"
                                                                         : "SIGTERM";
                         });

TEST_F(Springchain, ArgumentsChangeNothing) {
    // Options GLUT or X programs would take, and a stray word: none may be looked at.
    ASSERT_NO_FATAL_FAILURE(
        start({"-display", ":12345", "-geometry", "640x480+50+50", "-iconic", "--help", "stray"}));
    EXPECT_TRUE(settlesAt(0, 0));
    window->movePointer(100, 60);
    EXPECT_TRUE(settlesAt(100, 60));
    window->click(120, 45);
    EXPECT_TRUE(program->waitFor([&] { return !program->out().empty(); }));
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 120 y: 45\n");
    window->pressKey(XK_Escape);
    EXPECT_EQ(endStatus(), "exited with 0");
}

// The native build's own: under Wine, Wine names the window after the executable, and
// the Windows build is not installed.
#ifndef WINE_PREFIX
// Untitled, so task bars fall back on the class hint to name it.
TEST_F(Springchain, HasAnEmptyTitleAndNamesItselfByItsClassHint) {
    ASSERT_NO_FATAL_FAILURE(start());
    const ProgramWindow::Names names = window->names();
    EXPECT_EQ(names.title, "");
    EXPECT_EQ(names.instance, "springchain");
    EXPECT_EQ(names.className, "Springchain");
}

// Pixels with a channel more than tolerance apart.
int differingPixels(const Image& a, const Image& b, int tolerance = 0) {
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const Rgb p = a.pixels[i], q = b.pixels[i];
        count +=
            std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > tolerance;
    }
    return count;
}

// llvmpipe's worker threads are left out unless the user asks for them, with any value of
// the variable, even an empty one, which means the driver's default. Under Wine the host's
// driver reads the environment Wine was started with, which the program cannot change.
TEST_F(Springchain, AUsersOwnRasteriserThreadsSettingWinsAndThePictureStaysTheSame) {
    const struct {
        const char* name;
        std::vector<std::string> env;
        long moreThreads; // at least, than with the variable unset
    } cases[] = {
        {"unset", {}, 0},
        {"LP_NUM_THREADS=3", {"LP_NUM_THREADS=3"}, 3},
        // One per core by default; none on a machine with a single core.
        {"LP_NUM_THREADS empty", {"LP_NUM_THREADS="}, std::thread::hardware_concurrency() > 1},
    };
    long unsetThreads = 0;
    std::optional<Image> unsetImage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start({}, chainProgram(), c.env, {"LP_NUM_THREADS"}));
        window->movePointer(100, 60);
        ASSERT_TRUE(settlesAt(100, 60));
        // Settled to the last bit, which takes a few seconds more: the same picture half a
        // second apart.
        Image image = window->grab();
        for (int tries = 0;; ++tries) {
            ASSERT_LT(tries, 40) << "the picture keeps changing";
            ASSERT_TRUE(window->waitFrames(25));
            Image next = window->grab();
            if (differingPixels(next, image) == 0)
                break;
            image = std::move(next);
        }
        const long threads = threadCount(program->pid());
        if (!unsetImage) {
            unsetThreads = threads;
            unsetImage = image;
        }
        EXPECT_GE(threads, unsetThreads + c.moreThreads);
        // The last of the settling may still leave an edge pixel a level apart.
        EXPECT_EQ(differingPixels(image, *unsetImage, 1), 0)
            << "pixels that differ from those drawn with the variable unset";
        window.reset();
        program.reset();
    }
}

TEST_F(Springchain, RunsFromWhereItIsInstalled) {
    ASSERT_NO_FATAL_FAILURE(start({}, {{INSTALLED_EXECUTABLE}, {}}));
    EXPECT_TRUE(settlesAt(0, 0));
    window->pressKey(XK_Escape);
    EXPECT_EQ(endStatus(), "exited with 0");
}
#else
// The program's icon, from its resources, on its window: Wine hands it to the window manager
// as _NET_WM_ICON, width, height and ARGB pixels for each size. Judged at 32x32 by the
// drawing's colours: the grey square, a black disc, nothing beyond the rounded corner.
TEST_F(Springchain, ShowsTheProgramsIconOnItsWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    Display* const dpy = server.display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(dpy, window->id(), XInternAtom(dpy, "_NET_WM_ICON", False), 0,
                                 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                                 &data),
              Success);
    // Format 32 comes as longs.
    const std::vector<unsigned long> icon(reinterpret_cast<unsigned long*>(data),
                                          reinterpret_cast<unsigned long*>(data) + count);
    XFree(data);
    std::vector<std::string> sizes;
    for (size_t i = 0; i + 2 <= icon.size(); i += 2 + icon[i] * icon[i + 1]) {
        sizes.push_back(std::to_string(icon[i]) + "x" + std::to_string(icon[i + 1]));
        if (icon[i] != 32 || icon[i + 1] != 32 || i + 2 + 32 * 32 > icon.size())
            continue;
        const auto argb = [&](int x, int y) { return icon[i + 2 + y * 32 + x] & 0xffffffff; };
        EXPECT_EQ(argb(5, 27), 0xffccccccu) << "the grey square";
        EXPECT_EQ(argb(17, 14), 0xff000000u) << "a disc";
        EXPECT_EQ(argb(0, 0) >> 24, 0u) << "beyond the corner";
        return;
    }
    ADD_FAILURE() << "no 32x32 icon on the window, only " << ::testing::PrintToString(sizes);
}
#endif

class SpringchainEnding : public Springchain, public ::testing::WithParamInterface<Ending> {};

TEST_P(SpringchainEnding, EndsWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(start());
    if (GetParam() == Ending::escape)
        window->pressKey(XK_Escape);
    else
        window->requestClose();
    EXPECT_EQ(endStatus(), "exited with 0");
    EXPECT_EQ(program->err(), "");
}

INSTANTIATE_TEST_SUITE_P(, SpringchainEnding,
                         ::testing::Values(Ending::escape, Ending::closeRequest),
                         [](const auto& info) {
                             return info.param == Ending::escape ? "Escape" : "CloseRequest";
                         });

// Where the program is started without a display it can use: the line it says, with {runtime}
// for a runtime folder of the test's own, which holds no compositor's socket but one that
// refuses connections, "refusing".
struct Environment {
    const char* name;
    std::vector<std::string> set;
    std::vector<std::string> unset;
    std::string line; // the native program's; under Wine the window cannot be made
};

void PrintTo(const Environment& environment, std::ostream* out) {
    *out << environment.name;
}

std::string withRuntime(std::string text, const std::string& runtime) {
    for (size_t at; (at = text.find("{runtime}")) != std::string::npos;)
        text.replace(at, 9, runtime);
    return text;
}

class SpringchainWithoutDisplay : public ::testing::TestWithParam<Environment> {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/springchain-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime = folder;
        refusing = runtime + "/refusing";
        // Bound and never listened on: a connection to it is refused.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        refusing.copy(address.sun_path, sizeof address.sun_path - 1);
        socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    void TearDown() override {
        close(socketFd);
        unlink(refusing.c_str());
        rmdir(runtime.c_str());
    }

    std::string runtime, refusing;
    int socketFd = -1;
};

TEST_P(SpringchainWithoutDisplay, SaysSoInOneLineAndFails) {
    std::vector<std::string> set;
    for (const std::string& entry : GetParam().set)
        set.push_back(withRuntime(entry, runtime));
    Process program(chainProgramWithoutDisplay(), {}, set, GetParam().unset);
    const std::optional<int> status = program.waitExit();
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(describeStatus(*status), "exited with 1");
    std::string err = program.err();
    // Only the Linux program knows of the variables: to a Windows one under Wine, the window
    // cannot be made. Wine's own drivers may say why before it does (Wine 10's Wayland one,
    // through libwayland, that XDG_RUNTIME_DIR is not set): their lines are Wine's, and the
    // program's is the last.
    if (!windowsBuild) {
        EXPECT_EQ(err, "springchain: " + withRuntime(GetParam().line, runtime) + "\n");
    } else if (const size_t own = err.rfind("\nspringchain: "); own != std::string::npos) {
        err.erase(0, own + 1);
    }
    EXPECT_EQ(err.rfind("springchain: ", 0), 0u) << "not the program's line: " << program.err();
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << program.err();
    EXPECT_EQ(program.out(), "");
}

// A display far above any number in use, :65534, that no server answers.
std::vector<Environment> withoutDisplay() {
#ifdef WINE_PREFIX
    return {{"Unset", {"WAYLAND_DISPLAY="}, {"DISPLAY"}, ""},
            {"Empty", {"DISPLAY=", "WAYLAND_DISPLAY="}, {}, ""},
            {"NoServer", {"DISPLAY=:65534", "WAYLAND_DISPLAY="}, {}, ""}};
#else
    const std::string neither = "no display: neither WAYLAND_DISPLAY nor DISPLAY is set";
    const std::string noServer = "cannot open the X display named by DISPLAY (:65534)";
    return {
        {"NeitherSet", {"XDG_RUNTIME_DIR={runtime}"}, {"DISPLAY", "WAYLAND_DISPLAY"}, neither},
        {"BothEmpty", {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR={runtime}"}, {}, neither},
        {"XNoServer", {"DISPLAY=:65534", "WAYLAND_DISPLAY="}, {}, noServer},
        {"WaylandNoSocket",
         {"WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR={runtime}"},
         {"DISPLAY"},
         "no display: no Wayland compositor at {runtime}/wayland-none (WAYLAND_DISPLAY), and "
         "DISPLAY is not set"},
        {"WaylandWithoutRuntimeFolder",
         {"WAYLAND_DISPLAY=wayland-1"},
         {"DISPLAY", "XDG_RUNTIME_DIR"},
         "no display: WAYLAND_DISPLAY (wayland-1) is in XDG_RUNTIME_DIR, which is not set, and "
         "DISPLAY is not set"},
        {"WaylandRefused",
         {"WAYLAND_DISPLAY={runtime}/refusing"},
         {"DISPLAY"},
         "cannot connect to the Wayland compositor at {runtime}/refusing (Connection refused)"},
        {"WaylandNoSocketXNoServer",
         {"WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR={runtime}", "DISPLAY=:65534"},
         {},
         noServer},
    };
#endif
}

INSTANTIATE_TEST_SUITE_P(, SpringchainWithoutDisplay, ::testing::ValuesIn(withoutDisplay()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
