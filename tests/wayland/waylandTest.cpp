// The real program in a real headless Wayland compositor: real input through wayvnc, judged
// by grim's pictures of it and by its own log of what it asks the compositor.

#include <X11/keysym.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "compositor.h"
#include "scaledPicture.h"

using namespace wl;
using e2e::backgroundMismatch;
using e2e::chainMismatch;
using e2e::describeStatus;
using e2e::deviceMismatch;
using e2e::inUnits;
using e2e::isGrey;
using e2e::Rgb;

namespace {

// How soon an ending must end the program: far longer than it takes, even on a machine busy
// with other work, and far shorter than the default timeout a hang would run into.
constexpr Clock::duration promptly = 3s;

// RFB's button mask bits.
constexpr unsigned leftButton = 1, middleButton = 2, rightButton = 4, wheelUp = 8, wheelDown = 16;

int brightness(Rgb c) {
    return std::max({c.r, c.g, c.b});
}

// Lines that start with prefix.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        if (text.compare(at, prefix.size(), prefix) == 0)
            lines.push_back(text.substr(at, end - at));
    return lines;
}

class Wayland : public ::testing::Test {
  protected:
    // Starts a program in the compositor, with libwayland logging its requests.
    void spawn(const std::string& path) {
        std::vector<std::string> environment = compositor.clientEnvironment();
        environment.push_back("WAYLAND_DEBUG=client");
        const std::string logPath =
            compositor.sandbox().folder() + "/program" + std::to_string(++programs) + ".log";
        log.emplace(logPath);
        program.emplace(withStderrTo({{path}, {}}, logPath), std::vector<std::string>{},
                        environment);
    }

    // As spawn, and waits until the compositor has its window and the chain is drawn on grey,
    // when it takes input.
    void start(const std::string& path = SPRINGCHAIN_EXECUTABLE) {
        spawn(path);
        ASSERT_TRUE(program->waitFor([&] {
            return (window = compositor.windowOf(program->pid())).has_value();
        })) << "no window; "
            << state();
        ASSERT_TRUE(program->waitFor([&] {
            const Image image = grab();
            return image.width > 0 && isGrey(image.at(image.width - 1, image.height - 1), 204);
        })) << "no grey frame; "
            << state();
    }

    // The pointer and keyboard, out of the window's way until a test moves them.
    void plugInput() {
        vnc.emplace(compositor);
        vnc->movePointer(1279, 719);
    }

    // The pointer's events of that name ("enter", "motion") that the program has had, as
    // libwayland logs the events it gets.
    size_t pointerEvents(const std::string& name) const {
        std::ifstream in(compositor.sandbox().folder() + "/program" + std::to_string(programs) +
                         ".log");
        size_t count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find("wl_pointer") != std::string::npos &&
                     line.find("." + name + "(") != std::string::npos;
        return count;
    }

    // Brings the pointer from outside into the window at (p, q), as a hand moves it: entering
    // is not a motion, so it enters beside the spot, far enough to be another unit at any scale
    // the tests use, and once the program has seen it enter (its pointer may be newer than the
    // move), moves onto it.
    void enterAt(int p, int q) {
        const int beside = p >= 4 ? p - 4 : p + 4;
        const size_t enters = pointerEvents("enter");
        vnc->movePointer(beside, q);
        ASSERT_TRUE(program->waitFor([&] { return pointerEvents("enter") > enters; }))
            << "the pointer did not enter the window; " << state();
        // A compositor may hand the move on as another entry rather than a motion, as sway does
        // while it lays the window out again after a change of scale: then it is made again.
        for (int tries = 0; tries < 3; ++tries) {
            const size_t motions = pointerEvents("motion");
            const size_t entries = pointerEvents("enter");
            vnc->movePointer(p, q);
            program->waitFor([&] {
                return pointerEvents("motion") > motions || pointerEvents("enter") > entries;
            });
            if (pointerEvents("motion") > motions)
                return;
            vnc->movePointer(beside, q);
        }
        FAIL() << "the move onto (" << p << ", " << q << ") never reached the program as a motion; "
               << state();
    }

    // The window's pixels, in device pixels.
    Image grab() {
        window = compositor.windowOf(program->pid());
        if (!window)
            return {};
        return compositor.grab(window->x, window->y, window->width, window->height);
    }

    // Polls the window's pixels until the chain hangs at rest below (p, q), in logical pixels.
    ::testing::AssertionResult settlesAt(int p, int q, double scale = 1) {
        std::string mismatch;
        const bool settled = program->waitFor([&] {
            const Image image = grab();
            mismatch = image.width == 0 ? "no window" : chainMismatch(inUnits(image, scale), p, q);
            return mismatch.empty();
        });
        if (settled)
            return ::testing::AssertionSuccess();
        return failure("no chain at rest below (" + std::to_string(p) + ", " + std::to_string(q) +
                       "): " + mismatch);
    }

    ::testing::AssertionResult failure(const std::string& what) {
        if (!program->running())
            return ::testing::AssertionFailure() << what << "; " << state();
        std::string picture = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(picture.begin(), picture.end(), '/', '_');
        picture += ".ppm";
        grab().savePpm(picture);
        return ::testing::AssertionFailure() << what << " (window saved as " << picture << ")";
    }

    // What the program wrote on stderr beside libwayland's log.
    std::string err() {
        log->update();
        return log->otherLines();
    }

    std::string state() {
        return std::string("program ") +
               (program->running() ? "running" : describeStatus(*program->waitExit(0s))) +
               ", stderr: " + err() + ", compositor: " + compositor.log();
    }

    std::string endStatus(Clock::duration timeout = defaultTimeout) {
        const std::optional<int> status = program->waitExit(timeout);
        return status ? describeStatus(*status) : "still running";
    }

    // Empty if the program's buffer has the device pixels of that scale for its window of
    // 200x200 units and says so: through a viewport to that size where the compositor offers
    // fractional scales (and prefers this one, in 120ths), with the buffer's own scale where
    // it does not. Otherwise what it did instead.
    std::string scaleMismatch(double scale) {
        log->update();
        std::string problems;
        const int pixels = static_cast<int>(std::lround(200 * scale));
        const auto size = log->toplevelBufferSize();
        if (size != std::pair(pixels, pixels))
            problems += "the buffer is " +
                        (size ? std::to_string(size->first) + "x" + std::to_string(size->second)
                              : std::string("of no size the log shows")) +
                        "; ";
        const auto last = [](const std::vector<ProtocolLog::Request>& calls) {
            return calls.empty() ? std::string("none") : calls.back().arguments;
        };
        const auto bufferScales = log->toplevelRequests("set_buffer_scale");
        if (log->offered("wp_fractional_scale_manager_v1") && log->offered("wp_viewporter")) {
            const std::string preferred =
                last(log->events(log->toplevelObject("get_fractional_scale"), "preferred_scale"));
            if (preferred != std::to_string(std::lround(120 * scale)))
                problems += "preferred scale " + preferred + "; ";
            const std::string destination =
                last(log->requests(log->toplevelObject("get_viewport"), "set_destination"));
            if (destination != "200, 200")
                problems += "viewport destination " + destination + "; ";
            for (const auto& request : bufferScales)
                if (request.arguments != "1")
                    problems += "set_buffer_scale(" + request.arguments + ") beside the viewport; ";
        } else if (last(bufferScales) != std::to_string(std::lround(scale))) {
            problems += "set_buffer_scale " + last(bufferScales) + "; ";
        }
        return problems;
    }

    // At that output scale, set while the program runs and before it starts: the window still
    // 200x200 units, its buffer in device pixels as scaleMismatch says, the chain drawn in
    // them. wayvnc's pointer is in device pixels, and is aimed at the middle of the unit: the
    // compositor's way back to units is not exact (a device pixel's 150 can be 99.96 units).
    void drawsAtScale(const std::string& scale) {
        const double factor = std::stod(scale);
        for (const bool beforeStart : {false, true}) {
            SCOPED_TRACE(beforeStart ? "scale set before the start" : "scale set while running");
            compositor.swaymsg({"output", "HEADLESS-1", "scale", beforeStart ? scale : "1"});
            if (!program) {
                plugInput();
                ASSERT_NO_FATAL_FAILURE(start());
            }
            if (!beforeStart)
                compositor.swaymsg({"output", "HEADLESS-1", "scale", scale});
            ASSERT_NO_FATAL_FAILURE(enterAt(static_cast<int>(std::lround(100.5 * factor)),
                                            static_cast<int>(std::lround(60.5 * factor))));
            ASSERT_TRUE(settlesAt(100, 60, factor));
            EXPECT_EQ(std::pair(window->width, window->height), std::pair(200, 200));
            EXPECT_EQ(scaleMismatch(factor), "");

            // Checked until the chain has settled to the last fraction of a pixel, when the
            // line stands where it will stay. Once is enough: the line may still spread over
            // another pixel at times, as the chain's last wobble moves it by a fraction.
            std::string problems;
            bool sharp = false;
            program->waitFor([&] {
                if (!sharp) {
                    problems = deviceMismatch(grab(), 100, 60, factor);
                    sharp = problems.empty();
                }
                return sharp;
            });
            EXPECT_TRUE(sharp) << problems << state();
            EXPECT_EQ(err(), "");
            program.reset();
            vnc.reset();
        }
    }

    // Waits until the program has printed that line.
    bool printed(const std::string& line) {
        return program->waitFor(
            [&] { return program->out().find(line + "\n") != std::string::npos; });
    }

    Compositor compositor;
    std::optional<VncInput> vnc;
    std::optional<Process> program;
    std::optional<ProtocolLog> log;
    std::optional<WindowInfo> window;
    int programs = 0;
};

TEST_F(Wayland, OpensA200By200WindowNamedSpringchainWithAGreyBackground) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(window->appId, "springchain");
    EXPECT_EQ(std::pair(window->width, window->height), std::pair(200, 200));
    const Image image = grab();
    ASSERT_EQ(std::pair(image.width, image.height), std::pair(200, 200));
    EXPECT_EQ(backgroundMismatch(image), "");
}

// The program is stopped as soon as its log shows the first frame's buffer committed, so that
// the compositor keeps showing that frame. Should the stop come after a second frame, the
// attempt does not count.
TEST_F(Wayland, TheFirstFrameIsBlackAndTheNextGrey) {
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 5) << "the program never stopped at its first frame";
        spawn(SPRINGCHAIN_EXECUTABLE);
        const auto framesCommitted = [&] {
            log->update();
            const auto attaches = log->toplevelRequests("attach");
            const auto commits = log->toplevelRequests("commit");
            // Frames are the commits that follow an attach.
            int frames = 0;
            size_t next = 0;
            for (const auto& commit : commits) {
                bool attached = false;
                for (; next < attaches.size() && attaches[next].line < commit.line; ++next)
                    attached = true;
                frames += attached;
            }
            return frames;
        };
        const auto deadline = Clock::now() + defaultTimeout;
        while (framesCommitted() == 0 && program->running() && Clock::now() < deadline)
            usleep(500);
        program->signal(SIGSTOP);
        const int frames = framesCommitted();
        ASSERT_GE(frames, 1) << state();
        if (frames > 1) {
            program->signal(SIGKILL);
            program->waitExit();
            continue;
        }
        // It may take the compositor a moment to show what was committed last.
        ASSERT_TRUE(program->waitFor([&] {
            const Image image = grab();
            return image.width == 200 && brightness(image.at(199, 199)) == 0 &&
                   brightness(image.at(150, 120)) == 0;
        })) << "the first frame is not black";
        program->signal(SIGCONT);
        EXPECT_TRUE(program->waitFor([&] { return isGrey(grab().at(199, 199), 204, 0); }));
        return;
    }
}

TEST_F(Wayland, HangsFromTheTopLeftCornerWithNoPointer) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(settlesAt(0, 0));
}

TEST_F(Wayland, FollowsThePointerAndSettlesBelowIt) {
    plugInput();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(settlesAt(0, 0));
    ASSERT_NO_FATAL_FAILURE(enterAt(165, 190));
    for (const auto& [p, q] : {std::pair(100, 60), std::pair(30, 115), std::pair(165, 15)}) {
        SCOPED_TRACE("pointer at (" + std::to_string(p) + ", " + std::to_string(q) + ")");
        vnc->movePointer(p, q);
        EXPECT_TRUE(settlesAt(p, q));
    }
}

// A seat with no pointer at first: the pointer appears under the running program.
TEST_F(Wayland, APointerThatArrivesLaterIsFollowed) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(settlesAt(0, 0));
    plugInput();
    ASSERT_NO_FATAL_FAILURE(enterAt(100, 60));
    EXPECT_TRUE(settlesAt(100, 60));
    EXPECT_TRUE(program->running()) << state();
}

TEST_F(Wayland, PressPrintsItsPositionOnceAndReleasePrintsNothing) {
    plugInput();
    ASSERT_NO_FATAL_FAILURE(start());
    vnc->click(120, 45, leftButton);
    // A second press, with another button: once its line is out, the first release has been
    // handled too, so anything it printed would show before it.
    vnc->click(10, 190, rightButton);
    printed("[i][mousePressed] x: 10 y: 190");
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 120 y: 45\n"
                              "[i][mousePressed] x: 10 y: 190\n");
    EXPECT_EQ(err(), "");
}

TEST_F(Wayland, DraggingLeavesTheChainWhereItWasUntilThePointerMovesFree) {
    plugInput();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(enterAt(100, 50));
    ASSERT_TRUE(settlesAt(100, 50));

    vnc->setButtons(leftButton);
    for (int step = 1; step <= 10; ++step)
        vnc->movePointer(100 - 6 * step, 50 + 7 * step);
    // Enough frames for the chain to have swung well away, had the drag moved its target.
    log->update();
    const size_t before = log->toplevelRequests("commit").size();
    ASSERT_TRUE(program->waitFor([&] {
        log->update();
        return log->toplevelRequests("commit").size() >= before + 25;
    })) << state();
    const std::string mismatch = chainMismatch(grab(), 100, 50);
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    vnc->setButtons(0);
    vnc->movePointer(60, 100);
    EXPECT_TRUE(settlesAt(60, 100));
}

// The probe: the chain program that prints each callback the toolkit makes.
class WaylandProbe : public Wayland {
  protected:
    void SetUp() override {
        plugInput();
        ASSERT_NO_FATAL_FAILURE(start(PROBE_EXECUTABLE));
    }

    // The probe's lines of buttons, wheel and keys, in order.
    std::vector<std::string> callbacks() {
        std::vector<std::string> lines;
        for (std::string& line : linesStarting(program->out(), "[probe] "))
            if (line.rfind("[probe] mouse", 0) == 0 || line.rfind("[probe] key", 0) == 0)
                if (line.rfind("[probe] mouseMoved", 0) != 0)
                    lines.push_back(std::move(line));
        return lines;
    }
};

TEST_F(WaylandProbe, ButtonsAre012EachAPressAReleaseAndTheReleaseWithNoArguments) {
    const struct {
        unsigned mask;
        int button, x, y;
    } buttons[] = {{leftButton, 0, 40, 30}, {middleButton, 1, 150, 120}, {rightButton, 2, 199, 0}};
    std::vector<std::string> expected;
    std::string pressLines;
    for (const auto& b : buttons) {
        vnc->click(b.x, b.y, b.mask);
        const std::string at = std::to_string(b.x) + " " + std::to_string(b.y) + " ";
        expected.push_back("[probe] mousePressed " + at + std::to_string(b.button));
        expected.push_back("[probe] mouseReleased " + at + std::to_string(b.button));
        expected.push_back("[probe] mouseReleased");
        pressLines +=
            "[i][mousePressed] x: " + std::to_string(b.x) + " y: " + std::to_string(b.y) + "\n";
    }
    ASSERT_TRUE(program->waitFor([&] { return callbacks().size() >= expected.size(); }))
        << program->out();
    EXPECT_EQ(callbacks(), expected);
    std::string seenPressLines;
    for (const std::string& line : linesStarting(program->out(), "[i]"))
        seenPressLines += line + "\n";
    EXPECT_EQ(seenPressLines, pressLines);
}

TEST_F(WaylandProbe, AWheelNotchIsAPressAndAReleaseOfButton3Or4) {
    vnc->movePointer(80, 90);
    std::vector<std::string> expected;
    for (const auto& [mask, button] : {std::pair(wheelUp, 3), std::pair(wheelDown, 4)}) {
        vnc->setButtons(mask);
        vnc->setButtons(0);
        for (const char* kind : {"mousePressed", "mouseReleased"})
            expected.push_back(std::string("[probe] ") + kind + " 80 90 " + std::to_string(button));
        expected.push_back("[probe] mouseReleased");
    }
    ASSERT_TRUE(program->waitFor([&] { return callbacks().size() >= expected.size(); }))
        << program->out();
    EXPECT_EQ(callbacks(), expected);
}

TEST_F(WaylandProbe, KeysGetTheCodesTheyGetOnX) {
    const struct {
        const char* name;
        std::vector<std::uint32_t> held; // keysyms held around it
        std::uint32_t keysym;
        int code;
    } keys[] = {{"a", {}, XK_a, 'a'},
                {"Shift+A", {XK_Shift_L}, XK_A, 'A'},
                {"Left", {}, XK_Left, 256 + 100},
                {"F1", {}, XK_F1, 256 + 1},
                {"Return", {}, XK_Return, 13}};
    vnc->movePointer(100, 100);
    for (const auto& k : keys) {
        for (const std::uint32_t held : k.held)
            vnc->key(held, true);
        vnc->pressKey(k.keysym);
        for (const std::uint32_t held : k.held)
            vnc->key(held, false);
    }
    ASSERT_TRUE(printed("[probe] keyReleased 13")) << program->out();
    const std::vector<std::string> seen = callbacks();
    for (const auto& k : keys) {
        for (const char* kind : {"keyPressed", "keyReleased"}) {
            const std::string line = std::string("[probe] ") + kind + " " + std::to_string(k.code);
            EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end())
                << k.name << ": no \"" << line << "\" in\n"
                << program->out();
        }
    }
}

// A held key repeats as X's autorepeat does, a release and a press each time, from the
// compositor's delay on and at its rate; at 100 a second, above the frame rate, every repeat
// due by a frame comes at that frame: between the press and the release the program took, as
// many as fall due, within one for the rounding of times.
TEST_F(WaylandProbe, AHeldKeyRepeatsAtTheCompositorsRateAboveTheFrameRate) {
    compositor.swaymsg({"input", "type:keyboard", "repeat_delay", "250"});
    compositor.swaymsg({"input", "type:keyboard", "repeat_rate", "100"});
    vnc->movePointer(100, 100);
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = 0; (at = program->out().find(line + "\n", at)) != std::string::npos; ++at)
            ++n;
        return n;
    };
    ASSERT_TRUE(program->waitFor([&] {
        log->update();
        const auto info = log->eventsOn("wl_keyboard", "repeat_info");
        return !info.empty() && info.back().arguments == "100, 250";
    })) << "sway never gave the keyboard's new rate; "
        << state();
    vnc->key(XK_a, true);
    ASSERT_TRUE(program->waitFor([&] { return count("[probe] keyPressed 97") > 40; })) << state();
    vnc->key(XK_a, false);
    // Once the next key's press is out, all of the first's lines are.
    vnc->pressKey(XK_b);
    ASSERT_TRUE(printed("[probe] keyPressed 98")) << state();

    std::vector<std::string> keys;
    for (std::string& line : linesStarting(program->out(), "[probe] key"))
        keys.push_back(std::move(line));
    const auto b = std::find(keys.begin(), keys.end(), "[probe] keyPressed 98");
    keys.erase(b, keys.end());
    ASSERT_GE(keys.size(), 2u);
    const size_t repeats = (keys.size() - 2) / 2;
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], i % 2 ? "[probe] keyReleased 97" : "[probe] keyPressed 97")
            << "line " << i;
    log->update();
    // The a key's (Linux's 30) press and release as the program took them, by its log's stamps:
    // wayvnc's keyboard stamps its keys 0, which the program takes as the time it reads them.
    std::vector<double> taken;
    for (const auto& event : log->eventsOn("wl_keyboard", "key"))
        if (event.arguments.find(", 30, ") != std::string::npos)
            taken.push_back(event.ms);
    ASSERT_EQ(taken.size(), 2u) << "the a key's press and release, in the protocol log";
    const double held = taken[1] - taken[0];
    const double due = held < 250 ? 0 : std::floor((held - 250) / 10) + 1;
    EXPECT_NEAR(static_cast<double>(repeats), due, 1) << "held " << held << " ms";
}

// Escape, and the compositor closing the window, end the program: the exit callback once,
// status 0.
TEST_F(WaylandProbe, EscapeAndTheCompositorsCloseEndWithStatusZero) {
    for (const char* ending : {"Escape", "swaymsg kill"}) {
        SCOPED_TRACE(ending);
        if (!program) {
            ASSERT_NO_FATAL_FAILURE(start(PROBE_EXECUTABLE));
        }
        if (std::strcmp(ending, "Escape") == 0)
            vnc->pressKey(XK_Escape);
        else
            compositor.swaymsg({"[pid=" + std::to_string(program->pid()) + "]", "kill"});
        EXPECT_EQ(endStatus(), "exited with 0");
        EXPECT_EQ(linesStarting(program->out(), "[probe] exit").size(), 1u) << program->out();
        EXPECT_EQ(err(), "");
        program.reset();
    }
}

// Ended by the signal itself, as on X, once the exit callback has run once.
TEST_F(WaylandProbe, SignalsEndTheProgramPromptlyByTheSignal) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        if (!program) {
            ASSERT_NO_FATAL_FAILURE(start(PROBE_EXECUTABLE));
        }
        program->signal(number);
        EXPECT_EQ(endStatus(promptly), "killed by signal " + std::to_string(number));
        EXPECT_EQ(linesStarting(program->out(), "[probe] exit").size(), 1u) << program->out();
        EXPECT_EQ(err(), "");
        program.reset();
    }
}

// On a workspace not shown the compositor sends no frame callbacks: the program draws nothing
// there and costs next to nothing, and draws at its rate again once shown.
class WaylandHidden : public Wayland {
  protected:
    void SetUp() override {
        plugInput();
        ASSERT_NO_FATAL_FAILURE(start(PROBE_EXECUTABLE));
        const long long before = e2e::cpuNs(program->pid());
        program->waitFor([] { return false; }, 2s);
        visibleCpu = e2e::cpuNs(program->pid()) - before;
        compositor.swaymsg({"workspace", "2"});
        ASSERT_TRUE(
            program->waitFor([&] { return !compositor.windowOf(program->pid())->visible; }));
        // The frames in flight as it was hidden, and those it draws before it finds out.
        program->waitFor([] { return false; }, 500ms);
        log->update();
        const size_t commits = log->toplevelRequests("commit").size();
        const long long hiddenBefore = e2e::cpuNs(program->pid());
        // Some seconds out of sight, which is what may go wrong: nothing to wait for, but for
        // the program not to end or hang.
        program->waitFor([] { return false; }, 2s);
        hiddenCpu = e2e::cpuNs(program->pid()) - hiddenBefore;
        log->update();
        commitsHidden = log->toplevelRequests("commit").size() - commits;
        ASSERT_TRUE(program->running()) << state();
    }

    long long visibleCpu = 0, hiddenCpu = 0;
    size_t commitsHidden = 0;
};

TEST_F(WaylandHidden, DrawsNothingHiddenAndAt50FramesASecondWhenShownAgainAndEscapeEndsIt) {
    EXPECT_EQ(commitsHidden, 0u);
    EXPECT_LE(hiddenCpu * 10, visibleCpu) << "CPU " << hiddenCpu / 1000 << " us hidden, "
                                          << visibleCpu / 1000 << " us shown, each over 2 s";
    compositor.swaymsg({"workspace", "1"});
    log->update();
    const size_t hidden = log->toplevelRequests("commit").size();
    // Two seconds and a little of frames after the first one shown.
    ASSERT_TRUE(program->waitFor([&] {
        log->update();
        const auto commits = log->toplevelRequests("commit");
        return commits.size() > hidden && commits.back().ms - commits[hidden].ms > 2100;
    })) << state();
    // By the program's own time stamps: 100 frames in two seconds, never more. Fewer by what a
    // machine busy with other work costs it, down to the 17 a second the X tests allow; a
    // window still held back would draw a handful.
    const int frames = commitsInLast(*log, 2.0);
    EXPECT_GE(frames, 34);
    EXPECT_LE(frames, 102);

    vnc->pressKey(XK_Escape);
    EXPECT_EQ(endStatus(promptly), "exited with 0");
    EXPECT_EQ(linesStarting(program->out(), "[probe] exit").size(), 1u);
    EXPECT_EQ(err(), "");
}

class WaylandHiddenSignal : public WaylandHidden, public ::testing::WithParamInterface<int> {};

TEST_P(WaylandHiddenSignal, EndsAtOnceByTheSignal) {
    program->signal(GetParam());
    EXPECT_EQ(endStatus(promptly), "killed by signal " + std::to_string(GetParam()));
    EXPECT_EQ(linesStarting(program->out(), "[probe] exit").size(), 1u) << program->out();
    EXPECT_EQ(err(), "");
}

INSTANTIATE_TEST_SUITE_P(, WaylandHiddenSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// At output scale 2 the program draws in device pixels: a buffer twice the size, given as
// such, with edges as sharp as at scale 1 and the line two device pixels wide.
TEST_F(Wayland, AtOutputScale2DrawsSharplyInDevicePixels) {
    drawsAtScale("2");
}

// Fractional scales are offered by sway from 1.9 on (Debian 13's sway 1.10), not by Debian 12's
// sway 1.7: there the output would be 2x, drawn at 2 and scaled down by the compositor.
TEST_F(Wayland, AtOutputScale1Point5DrawsInDevicePixelsThroughTheViewport) {
    plugInput();
    ASSERT_NO_FATAL_FAILURE(start());
    log->update();
    if (!log->offered("wp_fractional_scale_manager_v1"))
        GTEST_SKIP() << "this sway offers no wp_fractional_scale_v1 (sway 1.9 and later do): "
                        "a window cannot be given a scale of 1.5 here";
    drawsAtScale("1.5");
}

// Output scales a compositor takes but no desktop sets, and one that the window would not fit
// the output at: the program goes on in a buffer no larger than the output, and a press works.
// sway gives a window that does not fit its output the output's size: 128x72 units at 10, drawn
// at 1 as the scale is ignored; 200x120 at 4, which fit.
TEST_F(Wayland, AnOddOutputScaleLeavesAWindowThatFitsTheOutput) {
    const struct {
        const char* scale;
        const char* mode;
        std::pair<int, int> buffer;
        bool ignored;
    } cases[] = {
        {"10", "1280x720", {128, 72}, true},
        {"4", "800x480", {800, 480}, false},
    };
    plugInput();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("scale ") + c.scale + " on " + c.mode);
        compositor.swaymsg({"output", "HEADLESS-1", "mode", c.mode, "scale", c.scale});
        ASSERT_NO_FATAL_FAILURE(start());
        std::optional<std::pair<int, int>> buffer;
        EXPECT_TRUE(program->waitFor([&] {
            log->update();
            buffer = log->toplevelBufferSize();
            return buffer == c.buffer;
        })) << "the buffer is "
            << (buffer ? std::to_string(buffer->first) + "x" + std::to_string(buffer->second)
                       : "of no size")
            << "; " << state();
        // The output's device pixels, in the middle of the unit.
        const double scale = std::stod(c.scale);
        vnc->click(static_cast<int>(100.5 * scale), static_cast<int>(50.5 * scale), leftButton);
        EXPECT_TRUE(printed("[i][mousePressed] x: 100 y: 50")) << state();
        const std::string said = err();
        if (c.ignored)
            EXPECT_EQ(said.rfind("springchain: ignored the desktop's scale 10 (", 0), 0u) << said;
        else
            EXPECT_EQ(said, "");
        vnc->pressKey(XK_Escape);
        EXPECT_EQ(endStatus(), "exited with 0");
        program.reset();
    }
}

TEST_F(Wayland, LosingTheCompositorEndsTheProgramAtOnceSayingSo) {
    ASSERT_NO_FATAL_FAILURE(start());
    compositor.kill(SIGKILL);
    EXPECT_EQ(endStatus(promptly), "exited with 1");
    EXPECT_EQ(err(), "springchain: lost the connection to the Wayland compositor\n");
    EXPECT_EQ(program->out(), "");
}

// Exit handling that never returns (a driver's or a library's may wait for good) holds no
// ending up, as on X: each is over within the bound, by its status, with the bound's line.
TEST_F(Wayland, AnExitThatNeverReturnsEndsWithinTheBoundSayingSo) {
    const std::string bound =
        "stuckExitProgram: exit handling did not finish within 5 s; ended without it\n";
    const struct {
        const char* name;
        std::string status;
    } cases[] = {
        {"Escape", "exited with 0"},
        {"swaymsg kill", "exited with 0"},
        {"SIGTERM", "killed by signal " + std::to_string(SIGTERM)},
    };
    plugInput();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start(STUCK_EXIT_PROGRAM));
        if (std::strcmp(c.name, "Escape") == 0)
            vnc->pressKey(XK_Escape);
        else if (std::strcmp(c.name, "SIGTERM") == 0)
            program->signal(SIGTERM);
        else
            compositor.swaymsg({"[pid=" + std::to_string(program->pid()) + "]", "kill"});
        EXPECT_EQ(endStatus(8s), c.status);
        EXPECT_EQ(err(), bound);
        EXPECT_EQ(program->out(), "[exit]\n");
        program.reset();
    }
}

// An empty WAYLAND_DISPLAY names no compositor: the program runs on X, even with a compositor
// on the socket libwayland falls back on.
TEST(WaylandDisplayEmpty, ChoosesX) {
    Compositor compositor;
    const std::string runtimeDir = compositor.sandbox().runtimeDir();
    std::filesystem::create_symlink(runtimeDir + "/" + compositor.socket(),
                                    runtimeDir + "/wayland-0");
    e2e::XServer server;
    server.movePointerTo(1279, 1023);
    std::vector<std::string> env = compositor.clientEnvironment();
    for (std::string& entry : env)
        if (entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
            entry = "WAYLAND_DISPLAY=";
    env.push_back("DISPLAY=" + server.name());
    Process program(SPRINGCHAIN_EXECUTABLE, {}, env);
    e2e::ProgramWindow window(server, program);
    EXPECT_EQ(e2e::waitUntilChainShows(program, window), "");
    EXPECT_EQ(compositor.windows().size(), 0u);
    window.pressKey(XK_Escape);
    const std::optional<int> status = program.waitExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(describeStatus(*status), "exited with 0");
    EXPECT_EQ(program.err(), "");
}

// weston (10 and 14 alike) offers no xdg-decoration: libdecor draws the title bar, in
// subsurfaces of the window's own surface, around content that is still 200x200. A weston that
// offered it would draw its own, and the program would make none.
TEST(WaylandWeston, TheProgramDrawsItsTitleBarAboveContentOf200By200) {
    Compositor weston(Compositor::Kind::weston);
    std::vector<std::string> env = weston.clientEnvironment();
    env.push_back("WAYLAND_DEBUG=client");
    const std::string logPath = weston.sandbox().folder() + "/program.log";
    ProtocolLog log(logPath);
    Process program(withStderrTo({{SPRINGCHAIN_EXECUTABLE}, {}}, logPath), {}, env);

    // The content is the grey of the background, wherever the shell put the window.
    struct Box {
        int left = 0, top = 0, right = -1, bottom = -1;
    } content;
    Image shot;
    const bool shown = program.waitFor([&] {
        shot = weston.screenshot();
        content = {shot.width, shot.height, -1, -1};
        // Rows with a long run of it; the shell's panel has text of that grey too.
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0, run = 0; x < shot.width; ++x) {
                run = isGrey(shot.at(x, y), 204, 0) ? run + 1 : 0;
                if (run == 100) {
                    content.top = std::min(content.top, y);
                    content.bottom = std::max(content.bottom, y);
                }
                if (run >= 100) {
                    content.left = std::min(content.left, x - run + 1);
                    content.right = std::max(content.right, x);
                }
            }
        return content.right - content.left == 199 && content.bottom - content.top == 199;
    });
    shot.savePpm("weston.ppm");
    log.update();
    ASSERT_TRUE(shown) << "no 200x200 grey content (screenshot saved as weston.ppm); "
                       << "content spans x " << content.left << ".." << content.right << ", y "
                       << content.top << ".." << content.bottom << "; stderr: " << log.otherLines()
                       << "; weston: " << weston.log();
    if (log.offered("zxdg_decoration_manager_v1"))
        EXPECT_EQ(log.toplevelSubsurfaces(), 0) << "decorations of its own beside weston's";
    else
        EXPECT_GT(log.toplevelSubsurfaces(), 0) << "no decoration surfaces";

    // A title bar: a band of one colour above the content, all along it, unlike the content.
    ASSERT_GE(content.top, 30);
    const Rgb bar = shot.at(content.left + 10, content.top - 12);
    const auto inBar = [&](int x, int y) {
        const Rgb p = shot.at(x, y);
        return std::max({std::abs(p.r - bar.r), std::abs(p.g - bar.g), std::abs(p.b - bar.b)}) <= 6;
    };
    EXPECT_GT(std::abs(brightness(bar) - 204), 30) << "the title bar is the content's grey";
    int alongRow = 0;
    for (int x = content.left; x <= content.right; ++x)
        alongRow += inBar(x, content.top - 12);
    EXPECT_GE(alongRow, 120) << "no band above the content";
    for (int y = content.top - 20; y < content.top; ++y)
        EXPECT_TRUE(inBar(content.left + 10, y)) << "no title bar at y " << y;
    // And the chain drawn in the content, at rest below its top-left corner once it has come to
    // rest: a slow machine (an emulated one) shows the content before the chain has settled.
    std::string mismatch;
    program.waitFor([&] {
        Image inside;
        inside.width = inside.height = 200;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                inside.pixels.push_back(shot.at(content.left + x, content.top + y));
        mismatch = chainMismatch(inside, 0, 0);
        if (!mismatch.empty())
            shot = weston.screenshot();
        return mismatch.empty();
    });
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_EQ(log.otherLines(), "");
}

// sway places the new window under a pointer that has not moved and enters it there, which is
// no motion: the chain hangs from the corner until the pointer moves, as on X.
TEST_F(Wayland, AWindowThatAppearsUnderAStillPointerHangsFromTheCornerUntilThePointerMoves) {
    vnc.emplace(compositor);
    vnc->movePointer(100, 60);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(program->waitFor([&] { return pointerEvents("enter") > 0; }))
        << "the pointer did not enter the window; " << state();
    EXPECT_TRUE(settlesAt(0, 0));
    vnc->movePointer(130, 80);
    EXPECT_TRUE(settlesAt(130, 80));
}

} // namespace
