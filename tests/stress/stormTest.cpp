// The real program under storms of real input: it must keep up, print exactly one line per
// press in order, keep its memory flat and still end at once on Escape.

// Before Xlib, whose macros clash with it.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

using namespace e2e;

namespace {

// AddressSanitizer holds on to freed memory for a while, so resident memory says nothing there.
#ifdef SANITIZED_BUILD
constexpr bool memoryIsMeasurable = false;
#else
constexpr bool memoryIsMeasurable = true;
#endif

std::string pressLine(int x, int y) {
    return "[i][mousePressed] x: " + std::to_string(x) + " y: " + std::to_string(y) + "\n";
}

class Storm : public ::testing::Test {
  protected:
    void SetUp() override {
        server.movePointerTo(1279, 1023);
        program.emplace(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{},
                        server.clientEnvironment());
        window.emplace(server, *program);
        ASSERT_EQ(waitUntilChainShows(*program, *window), "");
    }

    Display* dpy() const { return server.display(); }

    // Queued without waiting for the server, as a fast real mouse would deliver them; the
    // window sits at the root's origin, so window and root coordinates agree.
    void motion(int x, int y) { XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), x, y, 0); }
    void button(unsigned int number, bool down) { XTestFakeButtonEvent(dpy(), number, down, 0); }

    bool settlesAt(int p, int q) {
        std::string mismatch;
        const bool settled = program->waitFor([&] {
            mismatch = chainMismatch(window->grab(), p, q);
            return mismatch.empty();
        });
        if (!settled)
            ADD_FAILURE() << "no chain at rest below (" << p << ", " << q << "): " << mismatch
                          << "; " << window->programState();
        return settled;
    }

    // 10,000 motions without a button spread over about a second, ending at (p, q).
    void motionStorm(int p, int q) {
        const auto start = Clock::now();
        for (int batch = 0; batch < 100; ++batch) {
            for (int i = 0; i < 100; ++i) {
                const int n = batch * 100 + i;
                motion(n % 200, (n * 7) % 200);
            }
            XFlush(dpy());
            std::this_thread::sleep_until(start + (batch + 1) * 10ms);
        }
        motion(p, q);
        XSync(dpy(), False);
    }

    // Press, drag to the next point, release, again and again: every motion has a button
    // held, so the chain's anchor must stay where the storm began, though the pointer ends
    // elsewhere. Returns the lines the presses must print.
    std::string pressStorm(int fromX, int fromY, int presses) {
        std::string expected;
        int x = fromX, y = fromY;
        for (int i = 0; i < presses; ++i) {
            const unsigned int number = static_cast<unsigned int>(i % 3) + 1;
            button(number, true);
            expected += pressLine(x, y);
            const int nextX = (i * 37 + 11) % 197, nextY = (i * 53 + 7) % 199;
            for (int step = 1; step <= 4; ++step)
                motion(x + (nextX - x) * step / 4, y + (nextY - y) * step / 4);
            button(number, false);
            x = nextX;
            y = nextY;
            if (i % 50 == 49)
                XFlush(dpy());
        }
        XSync(dpy(), False);
        return expected;
    }

    XServer server;
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
};

TEST_F(Storm, KeepsUpPrintsEveryPressOnceAndEndsAtOnceOnEscape) {
    ASSERT_TRUE(window->waitFrames(10));
    const long rssBefore = residentKiB(program->pid());
    ASSERT_GT(rssBefore, 0);

    // All of the storm is taken in, in order: the chain ends below its last point.
    motionStorm(100, 60);
    ASSERT_TRUE(settlesAt(100, 60));

    const std::string expected = pressStorm(100, 60, 600);
    ASSERT_TRUE(program->waitFor([&] { return program->out().size() >= expected.size(); }))
        << "only " << program->out().size() << " of " << expected.size() << " bytes printed";
    EXPECT_TRUE(settlesAt(100, 60)) << "drags moved the chain";

    // A second round, so that buffers a first storm may grow are already in the figure.
    motionStorm(100, 60);
    const std::string again = pressStorm(100, 60, 600);
    ASSERT_TRUE(
        program->waitFor([&] { return program->out().size() >= expected.size() + again.size(); }));
    ASSERT_TRUE(window->waitFrames(5));
    const long rssAfter = residentKiB(program->pid());
    if (memoryIsMeasurable) {
        EXPECT_LT(rssAfter - rssBefore, 4 * 1024)
            << "resident memory grew from " << rssBefore << " KiB to " << rssAfter << " KiB";
    }

    // Escape sent into the middle of one more storm still ends it at once.
    for (int i = 0; i < 2000; ++i)
        motion(i % 200, i % 150);
    window->pressKey(XK_Escape);
    const auto sent = Clock::now();
    const std::optional<int> status = program->waitExit(1s);
    ASSERT_TRUE(status) << "still running a second after Escape";
    EXPECT_EQ(describeStatus(*status), "exited with 0")
        << "after " << std::chrono::duration<double>(Clock::now() - sent).count() << " s";

    EXPECT_EQ(program->out(), expected + again);
    EXPECT_EQ(program->err(), "");
}

} // namespace
