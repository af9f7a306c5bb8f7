/*
 * Drives the toolkit through a window whose clock and event queue the tests control, and checks
 * what comes out: a text log of app callbacks, the recorded draw calls, and the window's own
 * counters. The loop tests post events, let pollEvents, runFrames or ofLoopOnce deliver them, then
 * compare the whole log string, so that a missing, extra or reordered callback fails like a wrong
 * value does. The toolkit is reached through free functions with no handle passed, so its state is
 * shared, and the tests that draw or run the loop set up a window first. The last test ends its
 * process, so it runs in a child.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "glRenderer.h"
#include "input.h"
#include "testWindow.h"

namespace {

// Logs every callback it receives, with the pointer position the base held at the time.
class LoggingApp : public ofBaseApp {
  public:
    // Holds a reference to the caller's string, which must therefore outlive the app.
    explicit LoggingApp(std::string& log) : log(log) {}
    void setup() override { log += "setup "; }
    void update() override { log += "update "; }
    void draw() override { log += "draw "; }
    // Keys are logged as decimal numbers, so 'q' shows as key113 and Escape as key27.
    void keyPressed(int key) override { log += "key" + std::to_string(key) + " "; }
    void keyReleased(int key) override { log += "keyup" + std::to_string(key) + " "; }
    void mouseMoved(int x, int y) override { add("moved", x, y); }
    void mouseDragged(int x, int y, int button) override { add("dragged", x, y, button); }
    void mousePressed(int x, int y, int button) override { add("pressed", x, y, button); }
    void mouseReleased(int x, int y, int button) override { add("released", x, y, button); }
    // The overload without arguments leaves its own entry, so one release shows as two:
    // "released(13,23,2)@13,23 released ".
    void mouseReleased() override { log += "released "; }
    void windowResized(int w, int h) override { add("resized", w, h); }

  private:
    // A button of -1 stands for a callback that has none, and is left out. A press of button 2 at
    // 11,21 logs "pressed(11,21,2)@11,21 ", where the part after the @ is what the base class
    // holds, not the arguments.
    void add(const char* what, int x, int y, int button = -1) {
        log += std::string(what) + "(" + std::to_string(x) + "," + std::to_string(y);
        if (button >= 0)
            log += "," + std::to_string(button);
        log += ")";
        // Made a string so that the characters are compared rather than two pointers. A resize has
        // no pointer position to check.
        if (std::string(what) != "resized")
            log += "@" + std::to_string(mouseX) + "," + std::to_string(mouseY);
        log += " ";
    }
    std::string& log;
};

// Gives each test a started app, so the log already reads "setup update " when the test body
// begins. Tests that care only about later callbacks clear it first.
class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ofSetupOpenGL(&window, 320, 240, OF_WINDOW);
        ofStartApp(new LoggingApp(log));
    }
    // Runs before the fixture's members are destroyed, so the window and the log are still there
    // while the app is ended.
    void TearDown() override { ofExitApp(); }

    TestWindow window;
    std::string log;
};

TEST(Graphics, HexColoursAreOpaqueRgb) {
    // The top byte is red and the lowest is blue: 0x12AB34 gives 0x12, 0xAB, 0x34. Three different
    // bytes catch a swapped order, which black and white could not.
    const struct {
        int hex;
        ofColor rgb;
    } cases[] = {
        {0x000000, {0, 0, 0, 255}},
        {0xFFFFFF, {255, 255, 255, 255}},
        {0x12AB34, {0x12, 0xAB, 0x34, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ofHexToColor(c.hex), c.rgb) << std::hex << c.hex;
}

// Width and height are full extents: 40 by 20 around (100,60) gives half axes of 20 and 10, so
// vertex 0 is at (120,60).
TEST(Graphics, EllipseIsAPolygonOfTheCircleResolutionStartingAtAngleZero) {
    TestWindow window;
    ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
    for (const int resolution : {50, 4}) {
        // Without this the second pass would find the first pass's polygon at index 0.
        window.recorder.calls.clear();
        ofSetCircleResolution(resolution);
        ofEllipse(100, 60, 40, 20);
        // Asserted rather than expected, because the next line indexes the first call.
        ASSERT_EQ(window.recorder.calls.size(), 1u);
        const std::vector<ofPoint>& points = window.recorder.calls[0].points;
        ASSERT_EQ(points.size(), static_cast<size_t>(resolution));
        EXPECT_EQ(points[0], (ofPoint{120, 60}));
        for (const ofPoint& p : points) // every vertex on the ellipse
            EXPECT_NEAR(std::pow((p.x - 100) / 20, 2) + std::pow((p.y - 60) / 10, 2), 1, 1e-5);
    }
    // A quarter turn on lies below the centre: y grows downward.
    EXPECT_NEAR(window.recorder.calls[0].points[1].x, 100, 1e-5);
    // The recorder still holds the last pass, at resolution 4, so vertex 1 is a quarter turn from
    // vertex 0. Half the height is 10, hence 60 + 10 = 70. The order of the resolutions in the
    // loop matters here.
    EXPECT_NEAR(window.recorder.calls[0].points[1].y, 70, 1e-5);
}

TEST(Graphics, FillModeChoosesFilledOrOutline) {
    TestWindow window;
    ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
    // Drawn before any mode is asked for, and expected to be filled. The mode then stays as set
    // until the next change.
    ofEllipse(0, 0, 10, 10);
    ofNoFill();
    ofEllipse(0, 0, 10, 10);
    ofFill();
    ofEllipse(0, 0, 10, 10);
    ASSERT_EQ(window.recorder.calls.size(), 3u);
    EXPECT_TRUE(window.recorder.calls[0].filled);
    EXPECT_FALSE(window.recorder.calls[1].filled);
    EXPECT_TRUE(window.recorder.calls[2].filled);
}

// Swap control is only asked of a driver that names it whole: a longer name that starts the
// same is another extension.
TEST(Graphics, AnExtensionIsFoundOnlyByItsWholeName) {
    // The name must end at a space or at the end of the list, and start likewise. The list with
    // the longer name first needs the search to go on after a partial match instead of giving up
    // there. An empty list and a null one both count as not found.
    const struct {
        const char* list;
        bool found;
    } cases[] = {
        {"GLX_EXT_swap_control", true},
        {"GLX_ARB_create_context GLX_EXT_swap_control GLX_MESA_query_renderer", true},
        {"GLX_ARB_create_context GLX_EXT_swap_control", true},
        {"GLX_EXT_swap_control_tear", false},
        {"GLX_EXT_swap_control_tear GLX_EXT_swap_control", true},
        {"XGLX_EXT_swap_control", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ofHasExtension(c.list, "GLX_EXT_swap_control"), c.found)
            << (c.list ? c.list : "no list");
}

TEST(Input, PositionsAreTheUnitThePointIsInUnlessAHairBelowAWholeOne) {
    // The position is divided by the scale and rounded down, not toward zero: 149 / 1.5 = 99.33
    // gives 99, and -0.25 gives -1. The exception is narrow: at scale 1, 1/256 below 100 counts as
    // 100, but 2/256 below is 99.
    const struct {
        double position, scale;
        int units;
    } cases[] = {
        {99.5, 1, 99},
        {-0.25, 1, -1},
        {0, 1, 0},
        {100 - 1.0 / 256, 1, 100}, // KWin at 1.5 for 100
        {100 - 2.0 / 256, 1, 99},
        {150, 1.5, 100},
        {151, 1.5, 100},
        {149, 1.5, 99},
        {-1, 1.5, -1},
        {399, 2, 199},
        {125, 1.25, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ofUnitsOf(c.position, c.scale), c.units) << c.position << " at " << c.scale;
}

TEST_F(ToolkitTest, SetupAndUpdateRunOnceBeforeFramesOfUpdateThenDraw) {
    // This update belongs to starting the app. The first frame runs its own, which is why two
    // updates stand in a row below.
    EXPECT_EQ(log, "setup update ");
    window.runFrames(2);
    EXPECT_EQ(log, "setup update update draw update draw ");
    EXPECT_EQ(window.swaps, 2);
}

TEST_F(ToolkitTest, PointerEventsBeforeTheFirstFrameAreDropped) {
    // The queue is delivered in the turn that draws the first frame, but ahead of its draw, so
    // these still come too early. They are lost rather than kept for later, as the log shows after
    // the frame.
    window.post([] {
        ofNotifyMouseMoved(1, 2);
        ofNotifyMousePressed(3, 4, 0);
        ofNotifyMouseDragged(5, 6);
        ofNotifyMouseReleased(7, 8, 0);
    });
    window.runFrames(1);
    EXPECT_EQ(log, "setup update update draw ");
}

TEST_F(ToolkitTest, PointerCallbacksCarryThePositionAndTheHeldButton) {
    // Pointer events count only once a frame has been drawn.
    window.runFrames(1);
    log.clear();
    window.post([] {
        ofNotifyMouseMoved(10, 20);
        ofNotifyMousePressed(11, 21, 2);
        // The drag is reported without a button. The 2 in the expected log is remembered from the
        // press.
        ofNotifyMouseDragged(12, 22);
        ofNotifyMouseReleased(13, 23, 2);
    });
    // Polling directly delivers the events without a turn of the loop, so no update or draw gets
    // into the log.
    window.pollEvents();
    EXPECT_EQ(log, "moved(10,20)@10,20 pressed(11,21,2)@11,21 dragged(12,22,2)@12,22 "
                   "released(13,23,2)@13,23 released ");
}

// A window that appears under a still pointer: a motion reported where the pointer entered is
// dropped, buttons there are not, and once the pointer has moved every motion counts again.
TEST_F(ToolkitTest, AMotionWhereThePointerEnteredIsNoneUntilThePointerMoves) {
    window.runFrames(1);
    log.clear();
    window.post([] {
        ofNotifyPointerEntered(50, 60);
        ofNotifyMouseMoved(50, 60);
        ofNotifyMousePressed(50, 60, 0);
        ofNotifyMouseDragged(50, 60);
        ofNotifyMouseReleased(50, 60, 0);
        // The first real change of position. It ends the dropping, so the motion back to the entry
        // point on the next line is reported.
        ofNotifyMouseMoved(51, 60);
        ofNotifyMouseMoved(50, 60);
    });
    window.pollEvents();
    EXPECT_EQ(log, "pressed(50,60,0)@50,60 released(50,60,0)@50,60 released moved(51,60)@51,60 "
                   "moved(50,60)@50,60 ");
}

// Touch sequences as a compositor sends them, each ending with every finger lifted.
TEST_F(ToolkitTest, TheFirstFingerMovesThePointerThenHoldsTheLeftButtonAndTheOthersAreIgnored) {
    // One frame serves all the cases. They share the same app and touch state, so a case that left
    // a finger down would upset the next.
    window.runFrames(1);
    const struct {
        const char* what;
        void (*send)();
        const char* log;
    } cases[] = {
        {"a tap",
         [] {
             ofNotifyTouchDown(7, 30, 40);
             // Lifting a finger carries no position, so the release is expected at the last one
             // known, here 30,40.
             ofNotifyTouchUp(7);
         },
         "moved(30,40)@30,40 pressed(30,40,0)@30,40 released(30,40,0)@30,40 released "},
        {"a tap where the pointer entered, which still moves it",
         [] {
             // A mouse motion to the entry point would be dropped, but a touch there must still
             // log its move before the press.
             ofNotifyPointerEntered(50, 60);
             ofNotifyTouchDown(1, 50, 60);
             ofNotifyTouchUp(1);
         },
         "moved(50,60)@50,60 pressed(50,60,0)@50,60 released(50,60,0)@50,60 released "},
        {"a drag, released where it last was",
         [] {
             ofNotifyTouchDown(1, 30, 40);
             // A motion to where the finger already is makes no drag; the first one logged is at
             // 35,42.
             ofNotifyTouchMotion(1, 30, 40);
             ofNotifyTouchMotion(1, 35, 42);
             ofNotifyTouchUp(1);
         },
         "moved(30,40)@30,40 pressed(30,40,0)@30,40 dragged(35,42,0)@35,42 "
         "released(35,42,0)@35,42 released "},
        {"a second finger, down, moving and up while the first is down",
         [] {
             ofNotifyTouchDown(1, 30, 40);
             ofNotifyTouchDown(2, 90, 90);
             ofNotifyTouchMotion(2, 95, 95);
             ofNotifyTouchUp(2);
             ofNotifyTouchMotion(1, 31, 40);
             ofNotifyTouchUp(1);
         },
         "moved(30,40)@30,40 pressed(30,40,0)@30,40 dragged(31,40,0)@31,40 "
         "released(31,40,0)@31,40 released "},
        {"a second finger that stays after the first is lifted, then a new first",
         [] {
             ofNotifyTouchDown(1, 30, 40);
             ofNotifyTouchDown(2, 90, 90);
             ofNotifyTouchUp(1);
             // Finger 2 does not take over when finger 1 is lifted, so its motion and lift log
             // nothing. Finger 3 comes down with no other left and moves the pointer again.
             ofNotifyTouchMotion(2, 95, 95);
             ofNotifyTouchUp(2);
             ofNotifyTouchDown(3, 10, 10);
             ofNotifyTouchUp(3);
         },
         "moved(30,40)@30,40 pressed(30,40,0)@30,40 released(30,40,0)@30,40 released "
         "moved(10,10)@10,10 pressed(10,10,0)@10,10 released(10,10,0)@10,10 released "},
        {"a cancel, which releases, and the lift that never comes after it",
         [] {
             ofNotifyTouchDown(1, 30, 40);
             ofNotifyTouchMotion(1, 32, 40);
             // Releases at the last position, 32,40. The motion, the lift and the second cancel
             // after it must add nothing, since no finger is held any more.
             ofNotifyTouchCancel();
             ofNotifyTouchMotion(1, 50, 50);
             ofNotifyTouchUp(1);
             ofNotifyTouchCancel();
         },
         "moved(30,40)@30,40 pressed(30,40,0)@30,40 dragged(32,40,0)@32,40 "
         "released(32,40,0)@32,40 released "},
    };
    for (const auto& c : cases) {
        log.clear();
        window.post(c.send);
        window.pollEvents();
        EXPECT_EQ(log, c.log) << c.what;
    }
}

// As for the pointer: a finger down before anything is shown presses nothing, and drags on.
TEST(Touch, BeforeTheFirstFrameTouchesAreDroppedAndTheFingerStillHolds) {
    TestWindow window;
    std::string log;
    ofSetupOpenGL(&window, 320, 240, OF_WINDOW);
    ofStartApp(new LoggingApp(log));
    // Taken in the first turn before its draw, so neither the move nor the press reaches the app.
    window.post([] { ofNotifyTouchDown(1, 30, 40); });
    window.runFrames(1);
    window.post([] {
        // Finger 2 is ignored, which shows that finger 1 is still the one held although its press
        // was never reported. Its motion and lift then come through as a drag and a release of
        // button 0.
        ofNotifyTouchDown(2, 60, 60);
        ofNotifyTouchMotion(1, 33, 44);
        ofNotifyTouchUp(1);
    });
    window.pollEvents();
    // There is no fixture here, so the app is ended by hand while the window and the log are still
    // in scope.
    ofExitApp();
    EXPECT_EQ(log, "setup update update draw dragged(33,44,0)@33,44 released(33,44,0)@33,44 "
                   "released ");
}

TEST_F(ToolkitTest, KeysAndResizesAreDeliveredEvenBeforeTheFirstFrame) {
    window.post([] {
        ofNotifyKeyPressed('q');
        ofNotifyKeyReleased('q');
        ofNotifyWindowResized(640, 480);
    });
    window.pollEvents();
    EXPECT_EQ(log, "setup update key113 keyup113 resized(640,480) ");
}

TEST_F(ToolkitTest, EscapeOrClosingEndsTheLoopBeforeAnotherFrame) {
    // The plus turns each lambda into a plain function pointer, giving the list a single element
    // type.
    for (const auto& ending :
         {+[] { ofNotifyKeyPressed(OF_KEY_ESC); }, +[] { ofNotifyWindowClosed(); }}) {
        // The first ending leaves this set, and the second pass could not draw its frame with it
        // on.
        ofGetWindowState().exitRequested = false;
        window.runFrames(1);
        const unsigned long frames = ofGetFrameNum();
        window.post(ending);
        EXPECT_FALSE(ofLoopOnce());
        EXPECT_EQ(ofGetFrameNum(), frames);
    }
    // Escape is still delivered to the app as a key as well as ending the loop.
    EXPECT_NE(log.find("key27 "), std::string::npos);
}

TEST_F(ToolkitTest, FramesKeepToTheTargetRate) {
    // 50 frames a second makes a period of 20 ms, so 50 frames take exactly one second. The
    // comparison can be exact because the fake clock moves only to the deadlines the loop waits
    // for.
    ofSetFrameRate(50);
    window.runFrames(1);
    const auto first = window.now();
    window.runFrames(50);
    EXPECT_EQ(window.now() - first, std::chrono::seconds(1));
}

// While seen, the loop sleeps to each deadline, whatever comes meanwhile: what came is taken in
// order at the next frame, before it is drawn.
TEST_F(ToolkitTest, WhileSeenItSleepsOnceAFrameAndEachFrameTakesWhatCameMeanwhileInOrder) {
    ofSetFrameRate(50);
    window.runFrames(1);
    const auto first = window.now();
    log.clear();
    int motions = 0;
    // Runs inside each sleep, so these events are queued while the loop is waiting and are taken
    // at its next poll. Two sleeps post motions 0 to 2 and then 3 to 5.
    window.whileAsleep = [&] {
        // The inner lambda copies the counter, because it runs after the counter has moved on.
        for (int i = 0; i < 3; ++i, ++motions)
            window.post([motions] { ofNotifyMouseMoved(motions, 1); });
        window.post([] {
            ofNotifyMousePressed(9, 9, 0);
            ofNotifyMouseDragged(8, 8);
            ofNotifyMouseReleased(8, 8, 0);
        });
    };
    window.runFrames(2);
    // Both counters run from the window's creation, so the frame drawn before the measurement is
    // expected to have slept not at all.
    EXPECT_EQ(window.sleeps, 2);
    EXPECT_EQ(window.waits, 0);
    EXPECT_EQ(window.now() - first, std::chrono::milliseconds(40));
    const std::string burst = "pressed(9,9,0)@9,9 dragged(8,8,0)@8,8 released(8,8,0)@8,8 released ";
    EXPECT_EQ(log, "moved(0,1)@0,1 moved(1,1)@1,1 moved(2,1)@2,1 " + burst + "update draw " +
                       "moved(3,1)@3,1 moved(4,1)@4,1 moved(5,1)@5,1 " + burst + "update draw ");
}

// While unseen, nothing is drawn, cleared or swapped; the loop wakes for events or once a second,
// and each turn keeps the clock and runs update. Seen again, frames go on at the schedule's next
// deadline, with no burst to catch up.
TEST_F(ToolkitTest, AnUnseenWindowUpdatesButDrawsNothingAndComesBackOnTheSchedule) {
    ofSetFrameRate(50);
    window.runFrames(1);
    const auto first = window.now();
    const size_t calls = window.recorder.calls.size();
    log.clear();
    window.post([] { ofSetWindowVisible(false); });
    // With nothing queued, waitEvents moves the clock straight to its deadline, so ten turns take
    // the ten seconds checked below.
    for (int turn = 0; turn < 10; ++turn)
        ASSERT_TRUE(ofLoopOnce());
    EXPECT_EQ(window.swaps, 1);
    EXPECT_EQ(ofGetFrameNum(), 1u);
    EXPECT_EQ(window.recorder.calls.size(), calls);
    EXPECT_EQ(window.now() - first, std::chrono::seconds(10));
    EXPECT_EQ(log, "update update update update update update update update update ");

    // Shown a little after a deadline.
    window.fakeNow += std::chrono::milliseconds(7);
    window.post([] { ofSetWindowVisible(true); });
    // The clock stands at 10007 ms after the first frame. Deadlines lie at multiples of 20 ms, so
    // the frame falls at 10020 and not at once or 20 ms after the showing.
    window.runFrames(1);
    EXPECT_EQ(window.now() - first, std::chrono::milliseconds(10020));
    // Frames made up for the hidden time would come without waiting, and these 50 would then take
    // less than their full second. The swaps add up to 1 + 1 + 50 = 52.
    window.runFrames(50);
    EXPECT_EQ(window.now() - first, std::chrono::milliseconds(11020));
    EXPECT_EQ(window.swaps, 52);
}

// Events still come while unseen, and the endings end it within the turn, as when shown.
TEST_F(ToolkitTest, AnUnseenWindowGetsItsEventsAndEndsAsPromptly) {
    ofSetFrameRate(50);
    window.runFrames(1);
    log.clear();
    // All three are delivered by one poll: hiding the window must not drop the pointer and key
    // events queued behind it.
    window.post([] {
        ofSetWindowVisible(false);
        ofNotifyMouseMoved(10, 20);
        ofNotifyKeyPressed('a');
    });
    EXPECT_TRUE(ofLoopOnce());
    EXPECT_EQ(log, "moved(10,20)@10,20 key97 ");
    window.post([] { ofNotifyKeyPressed(OF_KEY_ESC); });
    EXPECT_FALSE(ofLoopOnce());
    EXPECT_EQ(ofGetFrameNum(), 1u);
}

// Exit handling runs at process end: the app's exit once, then its destruction.
class ExitingApp : public ofBaseApp {
  public:
    // Written to stderr because that is the stream a death test matches.
    ~ExitingApp() override { std::fputs("[destroyed]", stderr); }
    void draw() override {
        // Asks for the end from inside a draw, so the loop has to notice it after the callback
        // returns.
        if (ofGetFrameNum() == 2)
            ofNotifyKeyPressed(OF_KEY_ESC);
    }
    void exit() override { std::fputs("[exit]", stderr); }
};

TEST(ExitHandling, RunsExitOnceThenDestroysTheApp) {
    // The statement runs in a child process, so its exit leaves the test run alive. ofRunApp has
    // to end that process itself, as returning from the statement would fail the test. The anchors
    // make the pattern cover the whole of stderr, so a second exit or a reversed order does not
    // match.
    EXPECT_EXIT(
        {
            TestWindow window;
            ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
            ofRunApp(new ExitingApp());
        },
        ::testing::ExitedWithCode(0), "^\\[exit\\]\\[destroyed\\]$");
}

} // namespace
