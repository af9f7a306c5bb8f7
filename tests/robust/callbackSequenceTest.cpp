// The chain app driven through the toolkit by random interleavings of every callback and of
// frames, with coordinates at the ends of the int range. Run under UBSan by the sanitizer
// build, which turns any undefined behaviour on these paths into a failure.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "testApp.h"
#include "testWindow.h"

namespace {

class Script {
  public:
    explicit Script(unsigned seed) : random(seed) {}

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    // Half of them at or next to the ends of the range and zero, the rest near the window or
    // anywhere.
    int coordinate() {
        static constexpr int edges[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
        switch (pick(4)) {
        case 0:
        case 1:
            return edges[pick(sizeof edges / sizeof edges[0])];
        case 2:
            return std::uniform_int_distribution<int>(-1000, 1000)(random);
        default:
            return std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(random);
        }
    }

    // Escape would end the loop; every other key is fair.
    int key() {
        const int key = coordinate();
        return key == OF_KEY_ESC ? OF_KEY_ESC + 1 : key;
    }

  private:
    std::mt19937 random;
};

std::string pressLine(int x, int y) {
    char line[64];
    std::snprintf(line, sizeof line, "[i][mousePressed] x: %d y: %d\n", x, y);
    return line;
}

bool finite(const springBody& body) {
    return std::isfinite(body.x) && std::isfinite(body.y) && std::isfinite(body.vx) &&
           std::isfinite(body.vy);
}

::testing::AssertionResult drawnFinite(const std::vector<DrawCall>& frame) {
    for (const DrawCall& call : frame)
        for (const ofPoint& p : call.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return ::testing::AssertionFailure() << "drew " << p;
    return ::testing::AssertionSuccess();
}

TEST(CallbackSequences, KeepPositionsFiniteAndPrintEveryPressAsGiven) {
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Script script(seed);
        TestWindow window;
        ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
        testApp* const app = new testApp();
        ofStartApp(app);
        // Pointer events before the first frame are dropped: from here on each one counts.
        window.runFrames(1);

        ::testing::internal::CaptureStdout();
        std::string expected;
        int targetX = 0, targetY = 0;
        float samples[8] = {};
        for (int step = 0; step < 4000 && !::testing::Test::HasFailure(); ++step) {
            const int x = script.coordinate();
            const int y = script.coordinate();
            switch (script.pick(13)) {
            case 0:
                window.post([=] { ofNotifyMouseMoved(x, y); });
                targetX = x;
                targetY = y;
                break;
            case 1:
                window.post([=] { ofNotifyMouseDragged(x, y); });
                break;
            case 2: {
                const int button = script.coordinate();
                window.post([=] { ofNotifyMousePressed(x, y, button); });
                expected += pressLine(x, y);
                break;
            }
            case 3: {
                const int button = script.coordinate();
                window.post([=] { ofNotifyMouseReleased(x, y, button); });
                break;
            }
            case 4: {
                const int key = script.key();
                window.post([=] { ofNotifyKeyPressed(key); });
                break;
            }
            case 5: {
                const int key = script.key();
                window.post([=] { ofNotifyKeyReleased(key); });
                break;
            }
            case 6:
                window.post([=, &window] {
                    window.setWindowShape(x, y);
                    ofNotifyWindowResized(x, y);
                });
                break;
            case 7: // a turn of the loop: events, then a frame or a wait
                ASSERT_TRUE(ofLoopOnce());
                break;
            case 8:
            case 9:
                window.recorder.calls.clear();
                window.runFrames(1);
                ASSERT_TRUE(drawnFinite(window.recorder.lastFrame()));
                break;
            // Callbacks the loop only calls at fixed times, or never, called out of turn.
            case 10:
                app->update();
                break;
            case 11:
                app->draw();
                break;
            default:
                app->audioReceived(samples, 4, 2);
                app->audioRequested(samples, 4, 2);
                break;
            }
            ASSERT_TRUE(finite(*app->leadSpring)) << "step " << step;
            ASSERT_TRUE(finite(*app->trailSpring)) << "step " << step;
        }
        window.runFrames(1); // delivers what is still queued

        EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
        EXPECT_EQ(app->targetX, targetX);
        EXPECT_EQ(app->targetY, targetY);
        EXPECT_TRUE(finite(*app->leadSpring));
        EXPECT_TRUE(finite(*app->trailSpring));
        ofExitApp();
    }
}

} // namespace
