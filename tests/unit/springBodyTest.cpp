/*
 * Checks the motion of one spring-driven body, of two bodies chained together, and what a body
 * draws. Each update moves a body towards the anchor it is given, and a chain is made by passing
 * one body's position as the next one's anchor. The expected numbers follow from a mass of 2,
 * gravity 6, stiffness 0.2 and damping 0.7. Drawing is checked through the calls a test window
 * records, without looking at pixels.
 */
#include <gtest/gtest.h>

#include "springBody.h"
#include "testWindow.h"

namespace {

constexpr float kMass = 2.0f;
constexpr float kGravity = 6.0f;

struct Trajectory {
    const char* name;
    float startX, startY;
    float anchorX, anchorY;
    int steps;
    float x, y, vx, vy;
    float tolerance;
};

// First step: the spring gives (0 - 100) * 0.2 = -20, gravity makes it -14, dividing by mass gives
// -7, and damping leaves a velocity of -4.9, so y becomes 95.1. At rest the spring balances
// gravity, 6 / 0.2 = 30 below the anchor.
const Trajectory kTrajectories[] = {
    {"first step up from rest", 0, 100, 0, 0, 1, 0, 95.1f, 0, -4.9f, 1e-5f},
    {"second step", 0, 100, 0, 0, 2, 0, 87.113f, 0, -7.987f, 1e-3f},
    {"third step", 0, 100, 0, 0, 3, 0, 77.524f, 0, -9.5888f, 1e-3f},
    {"settles 30 below its anchor", 0, 100, 50, 50, 300, 50, 80, 0, 0, 1e-3f},
    {"settles below the top-left corner", 0, 100, 0, 0, 300, 0, 30, 0, 0, 1e-3f},
};

TEST(SpringBody, StartsAtRestWithFixedParameters) {
    const springBody body(3, 4, kMass, kGravity);
    EXPECT_EQ(body.x, 3);
    EXPECT_EQ(body.y, 4);
    EXPECT_EQ(body.vx, 0);
    EXPECT_EQ(body.vy, 0);
    EXPECT_EQ(body.mass, kMass);
    EXPECT_EQ(body.gravity, kGravity);
    EXPECT_EQ(body.radius, 20.0f);
    EXPECT_EQ(body.stiffness, 0.2f);
    EXPECT_EQ(body.damping, 0.7f);
}

TEST(SpringBody, FollowsItsAnchor) {
    for (const Trajectory& t : kTrajectories) {
        SCOPED_TRACE(t.name);
        springBody body(t.startX, t.startY, kMass, kGravity);
        for (int i = 0; i < t.steps; ++i)
            body.update(t.anchorX, t.anchorY);
        EXPECT_NEAR(body.x, t.x, t.tolerance);
        EXPECT_NEAR(body.y, t.y, t.tolerance);
        EXPECT_NEAR(body.vx, t.vx, t.tolerance);
        EXPECT_NEAR(body.vy, t.vy, t.tolerance);
    }
}

// The horizontal offset is exactly zero from the start, so vx and x are compared exactly instead
// of within a tolerance.
TEST(SpringBody, AnchorStraightAboveOrBelowGivesNoSidewaysMotion) {
    for (const float anchorY : {-400.0f, 0.0f, 900.0f}) {
        springBody body(7, 300, kMass, kGravity);
        for (int i = 0; i < 40; ++i) {
            body.update(7, anchorY);
            ASSERT_EQ(body.vx, 0.0f);
            ASSERT_EQ(body.x, 7.0f);
        }
        EXPECT_NE(body.y, 300.0f);
    }
}

TEST(SpringBody, ChainedBodyFirstSagsThenSettlesBelowTheFirst) {
    springBody lead(0, 100, kMass, kGravity);
    springBody trail(0, 100, kMass, kGravity);
    lead.update(0, 0);
    // The trailing body must see the lead's new y of 95.1: (-0.98 + 6) / 2 * 0.7 = 1.757. With the
    // old y of 100 it would get 2.1.
    trail.update(lead.x, lead.y);
    EXPECT_NEAR(trail.vy, 1.757f, 1e-4f);
    EXPECT_NEAR(trail.y, 101.757f, 1e-4f);

    for (int i = 0; i < 400; ++i) {
        lead.update(50, 50);
        trail.update(lead.x, lead.y);
    }
    // Each body hangs 30 below its own anchor, so the lead rests at 80 and the trail at 110; the
    // trail does not pull the lead down.
    EXPECT_NEAR(lead.x, 50, 1e-3f);
    EXPECT_NEAR(lead.y, 80, 1e-3f);
    EXPECT_NEAR(trail.x, 50, 1e-3f);
    EXPECT_NEAR(trail.y, 110, 1e-3f);
}

TEST(SpringBody, DisplayDrawsDiscThenLineAndChangesNothing) {
    TestWindow window;
    ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
    ofSetCircleResolution(50);
    springBody body(30, 40, kMass, kGravity);
    body.update(10, 0);
    const springBody before = body;

    body.display(10, 0);
    // Copied, because the second display adds its calls to the same recorder.
    const std::vector<DrawCall> once = window.recorder.calls;
    body.display(10, 0);

    ASSERT_EQ(once.size(), 2u);
    EXPECT_EQ(once[0].kind, DrawCall::Polygon);
    EXPECT_TRUE(once[0].filled);
    EXPECT_EQ(once[0].color, (ofColor{0, 0, 0, 255}));
    ASSERT_EQ(once[0].points.size(), 50u);
    // The outline starts at angle zero, one radius of 20 to the right of the centre.
    EXPECT_EQ(once[0].points[0], (ofPoint{body.x + 20, body.y}));
    EXPECT_EQ(once[1].kind, DrawCall::Line);
    EXPECT_EQ(once[1].color, (ofColor{255, 255, 255, 255}));
    EXPECT_EQ(once[1].points, (std::vector<ofPoint>{{body.x, body.y}, {10, 0}}));

    EXPECT_EQ(std::vector<float>({body.x, body.y, body.vx, body.vy}),
              std::vector<float>({before.x, before.y, before.vx, before.vy}));
    const std::vector<DrawCall> twice(window.recorder.calls.begin() + 2,
                                      window.recorder.calls.end());
    // The first display ends in white, so the second disc is black only if display sets its own
    // colours.
    EXPECT_EQ(twice, once);
}

} // namespace
