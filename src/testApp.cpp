/*
 * Keeps the last free pointer position as the target and, in each draw, steps and paints a chain
 * of two springs below it. setup must come first: until it has made the springs, draw only sets
 * the background.
 */
#include "testApp.h"

#include <cstdio>

void testApp::setup() {
    width = 200;
    gravity = 6.0f;
    mass = 2.0f;

    ofSetWindowShape(200, 200);
    ofEnableSmoothing();
    ofBackground(0, 0, 0);

    // Both start at (0, 100) and swing to rest below (0, 0), the lead at y = 30 and the trail at y
    // = 60.
    leadSpring = std::make_unique<springBody>(0, width / 2, mass, gravity);
    trailSpring = std::make_unique<springBody>(0, width / 2, mass, gravity);

    ofSetCircleResolution(50);
    ofSetVerticalSync(true);
    ofSetFrameRate(50);

    targetX = 0;
    targetY = 0;
}

void testApp::update() {}

void testApp::draw() {
    // Takes effect at the next frame's clear.
    ofBackground(204, 204, 204);

    if (leadSpring) {
        // Stepped here and not in update, so one drawn frame is one step.
        leadSpring->update(static_cast<float>(targetX), static_cast<float>(targetY));
        leadSpring->display(static_cast<float>(targetX), static_cast<float>(targetY));
    }
    if (trailSpring && leadSpring) {
        // Read after the lead has moved, so the trail hangs from where the lead is drawn in this
        // frame.
        const float anchorX = leadSpring->x;
        const float anchorY = leadSpring->y;
        trailSpring->update(anchorX, anchorY);
        trailSpring->display(anchorX, anchorY);
    }
}

void testApp::windowResized(int, int) {}
void testApp::keyPressed(int) {}
void testApp::keyReleased(int) {}

void testApp::mouseMoved(int x, int y) {
    targetX = x;
    targetY = y;
}

void testApp::mouseDragged(int, int, int) {}

void testApp::mousePressed(int x, int y, int) {
    std::printf("[i][mousePressed] x: %d y: %d\n", x, y);
    // Seen at once through a pipe, not when a buffer fills.
    std::fflush(stdout);
}

void testApp::mouseReleased(int, int, int) {}
