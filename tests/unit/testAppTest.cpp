/*
 * Runs testApp through the toolkit on a window that records what is drawn, and checks the springs,
 * the draw calls and the printed output. Input is posted to the window as a function that calls
 * the toolkit's notifiers, and its effects are checked after more frames have run, so a test posts
 * first, runs frames next and looks last. The chain moves by frames run, not by time passed, which
 * keeps the expected positions exact enough to compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "testApp.h"
#include "testWindow.h"

namespace {

const ofColor kBlack{0, 0, 0, 255};
const ofColor kWhite{255, 255, 255, 255};
const ofColor kGrey{204, 204, 204, 255};

// The app as the program runs it: set up through the toolkit on a test window.
class TestAppTest : public ::testing::Test {
  protected:
    // The window has to be set up before the app starts. Setup has run by the time ofStartApp
    // returns, since some tests read the springs and the 200 pixel size without running a frame.
    void SetUp() override {
        ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
        app = new testApp();
        ofStartApp(app);
    }
    // The app is ended here, while the window member still exists; the fixture does not delete the
    // app itself.
    void TearDown() override { ofExitApp(); }

    // Runs frames until the chain has come to rest, then checks it hangs below (p, q).
    void expectSettlesBelow(float p, float q) {
        // Each spring rests 30 pixels below what it hangs from: the lead at q + 30, the trail at q
        // + 60.
        window.runFrames(300);
        EXPECT_NEAR(app->leadSpring->x, p, 1e-3);
        EXPECT_NEAR(app->leadSpring->y, q + 30, 1e-3);
        EXPECT_NEAR(app->trailSpring->x, p, 1e-3);
        EXPECT_NEAR(app->trailSpring->y, q + 60, 1e-3);
    }

    TestWindow window;
    testApp* app = nullptr;
};

// Shown once, after setup and the first update, at the size setup asked for: a window manager
// that saw it at the size it was opened at might maximise it.
TEST_F(TestAppTest, TheWindowIsFirstShownAtTheSizeSetupAskedFor) {
    window.runFrames(2);
    // Comparing the whole list checks the count as well as the size: a second showing, or one at
    // 1024 by 768, would fail.
    EXPECT_EQ(window.shownAt, (std::vector<std::pair<int, int>>{{200, 200}}));
}

TEST_F(TestAppTest, SetupShapesTheWindowAndTheDrawingState) {
    EXPECT_EQ(app->width, 200);
    EXPECT_EQ(app->gravity, 6.0f);
    EXPECT_EQ(app->mass, 2.0f);
    EXPECT_EQ(app->targetX, 0);
    EXPECT_EQ(app->targetY, 0);
    for (const springBody* body : {app->leadSpring.get(), app->trailSpring.get()}) {
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->x, 0);
        EXPECT_EQ(body->y, 100);
        EXPECT_EQ(body->vx, 0);
        EXPECT_EQ(body->vy, 0);
        EXPECT_EQ(body->mass, 2.0f);
        EXPECT_EQ(body->gravity, 6.0f);
    }
    EXPECT_EQ(ofGetWidth(), 200);
    EXPECT_EQ(ofGetHeight(), 200);
    EXPECT_EQ(ofGetStyle().background, kBlack);
    EXPECT_EQ(ofGetStyle().circleResolution, 50);
    EXPECT_TRUE(ofGetStyle().smoothing);
    EXPECT_TRUE(window.verticalSync);
    EXPECT_EQ(ofGetWindowState().pacer.getTargetRate(), 50);
    EXPECT_EQ(ofGetFrameNum(), 0u);
}

TEST_F(TestAppTest, FirstFrameIsClearedBlackAndLaterOnesGrey) {
    window.runFrames(1);
    // The clear is the first call recorded in a frame, and carries the size of the view.
    EXPECT_EQ(window.recorder.lastFrame().front().color, kBlack);
    window.runFrames(1);
    EXPECT_EQ(window.recorder.lastFrame().front().color, kGrey);
    EXPECT_EQ(window.recorder.lastFrame().front().width, 200);
}

TEST_F(TestAppTest, DrawsLeadDiscAndLineThenTrailDiscAndLine) {
    window.runFrames(1);
    window.post([] { ofNotifyMouseMoved(120, 45); });
    window.runFrames(1);

    const springBody& lead = *app->leadSpring;
    const springBody& trail = *app->trailSpring;
    const std::vector<DrawCall> frame = window.recorder.lastFrame();
    // The clear, then a disc and a line for each spring. This must be an ASSERT, as the lines
    // below index the frame.
    ASSERT_EQ(frame.size(), 5u);
    EXPECT_EQ(frame[1].kind, DrawCall::Polygon);
    EXPECT_EQ(frame[1].color, kBlack);
    // A disc is recorded as a polygon whose first point lies directly right of the centre, so 20
    // is the radius.
    EXPECT_EQ(frame[1].points.front(), (ofPoint{lead.x + 20, lead.y}));
    EXPECT_EQ(frame[2].kind, DrawCall::Line);
    EXPECT_EQ(frame[2].color, kWhite);
    // The line ends at the spring's position after the update, and already at the pointer posted
    // before this frame.
    EXPECT_EQ(frame[2].points, (std::vector<ofPoint>{{lead.x, lead.y}, {120, 45}}));
    EXPECT_EQ(frame[3].kind, DrawCall::Polygon);
    EXPECT_EQ(frame[3].points.front(), (ofPoint{trail.x + 20, trail.y}));
    EXPECT_EQ(frame[4].kind, DrawCall::Line);
    EXPECT_EQ(frame[4].points, (std::vector<ofPoint>{{trail.x, trail.y}, {lead.x, lead.y}}));
}

// With no motion yet the target is (0, 0). y grows downwards, so in the first frame the lead rises
// 4.9 pixels from 100 while the trail still sinks by 1.757.
TEST_F(TestAppTest, ChainRisesTowardTheCornerBeforeThePointerMoves) {
    window.runFrames(1);
    EXPECT_FLOAT_EQ(app->leadSpring->y, 95.1f);
    EXPECT_NEAR(app->trailSpring->y, 101.757f, 1e-4f);
    expectSettlesBelow(0, 0);
}

TEST_F(TestAppTest, ChainHangsBelowARestingPointer) {
    window.runFrames(1);
    window.post([] { ofNotifyMouseMoved(70, 20); });
    expectSettlesBelow(70, 20);
}

TEST_F(TestAppTest, OnlyMotionWithoutAButtonMovesTheTarget) {
    window.runFrames(1);
    window.post([] { ofNotifyMouseMoved(30, 40); });
    window.runFrames(1);
    ::testing::internal::CaptureStdout();
    // The press at (50, 60) and the drag to (90, 95) must both leave the target at (30, 40). The
    // exact output below also shows that the drag, the release, the keys and the resize print
    // nothing.
    window.post([] {
        ofNotifyMousePressed(50, 60, 0);
        ofNotifyMouseDragged(90, 95);
        ofNotifyMouseReleased(90, 95, 0);
        ofNotifyKeyPressed('a');
        ofNotifyKeyReleased('a');
        ofNotifyWindowResized(640, 480);
    });
    window.runFrames(2);
    EXPECT_EQ(app->targetX, 30);
    EXPECT_EQ(app->targetY, 40);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[i][mousePressed] x: 50 y: 60\n");

    // With the button released, plain motion is followed again.
    window.post([] { ofNotifyMouseMoved(91, 96); });
    window.runFrames(1);
    EXPECT_EQ(app->targetX, 91);
    EXPECT_EQ(app->targetY, 96);
}

TEST_F(TestAppTest, EachPressPrintsItsPositionOnceWhicheverButton) {
    window.runFrames(1);
    ::testing::internal::CaptureStdout();
    window.post([] {
        ofNotifyMousePressed(120, 45, 0);
        ofNotifyMouseReleased(120, 45, 0);
        // A position outside the window is printed as it comes, not clamped to the edges.
        ofNotifyMousePressed(-5, 300, 2);
    });
    window.runFrames(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[i][mousePressed] x: 120 y: 45\n[i][mousePressed] x: -5 y: 300\n");
    EXPECT_EQ(app->targetX, 0);
}

TEST_F(TestAppTest, ResizingKeepsScenePixelCoordinates) {
    window.runFrames(1);
    window.post([] { ofNotifyMouseMoved(70, 20); });
    expectSettlesBelow(70, 20);
    // The shape changes before the event is posted, because the posted function reads the window's
    // width and height when it runs.
    window.setWindowShape(640, 480);
    window.post([this] { ofNotifyWindowResized(window.width, window.height); });
    window.runFrames(1);
    const std::vector<DrawCall> frame = window.recorder.lastFrame();
    EXPECT_EQ(frame[0].width, 640);
    EXPECT_EQ(frame[0].height, 480);
    // The lead rests at (70, 50), and its disc's first point is 20 further right, at 90. Scaling
    // the scene to the new size would move both.
    EXPECT_NEAR(frame[1].points.front().x, 90, 1e-2);
    EXPECT_NEAR(frame[1].points.front().y, 50, 1e-2);
}

} // namespace
