/*
 * Simulates two sprung discs hanging in a chain from the target and draws them with client-side
 * vertex arrays. Each frame steps a body, then draws it with a line to its anchor. The constructor
 * sets blending and array state once, and drawing relies on that state staying set.
 */
#include "bareScene.h"

#include <GL/gl.h>
#include <cmath>

void BareScene::Body::step(float targetX, float targetY) {
    const float stiffness = 0.2f, damping = 0.7f, mass = 2.0f, gravity = 6.0f;
    vx = (vx + (targetX - x) * stiffness / mass) * damping;
    x += vx;
    // At rest the spring balances gravity: 0.2 * 30 = 6, so a body settles 30 pixels below its
    // target.
    vy = (vy + ((targetY - y) * stiffness + gravity) / mass) * damping;
    y += vy;
}

BareScene::BareScene() {
    for (int i = 0; i < 50; ++i) {
        const float angle = 2 * static_cast<float>(M_PI) * static_cast<float>(i) / 50;
        unitCircle[i] = {std::cos(angle), std::sin(angle)};
    }
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
}

void BareScene::drawBody(const Body& body, float anchorX, float anchorY) {
    for (int i = 0; i < 50; ++i)
        scratch[i] = {body.x + unitCircle[i].x * 20, body.y + unitCircle[i].y * 20};
    glColor4ub(0, 0, 0, 255);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), scratch);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 50);
    const Vertex line[2] = {{body.x, body.y}, {anchorX, anchorY}};
    glColor4ub(255, 255, 255, 255);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), line);
    glDrawArrays(GL_LINES, 0, 2);
}

void BareScene::draw(float targetX, float targetY) {
    glViewport(0, 0, 200, 200);
    glClearColor(0.8f, 0.8f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts y = 0 at the top, matching pointer coordinates, so positive gravity pulls downwards.
    glOrtho(0, 200, 200, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lead.step(targetX, targetY);
    drawBody(lead, targetX, targetY);
    // Follows the lead's position after this frame's step, so the order of the two steps matters.
    trail.step(lead.x, lead.y);
    drawBody(trail, lead.x, lead.y);
}
