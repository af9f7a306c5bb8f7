/*
 * Steps a disc on a damped spring and draws it with a line to its anchor; display shows the
 * position the last update left.
 */
#include "springBody.h"

#include "toolkit.h"

springBody::springBody(float x, float y, float mass, float gravity)
    : vx(0), vy(0), x(x), y(y), gravity(gravity), mass(mass), radius(20), stiffness(0.2f),
      damping(0.7f) {}

void springBody::update(float targetX, float targetY) {
    // Semi-implicit Euler: the new velocity moves the body in the same step.
    const float forceX = (targetX - x) * stiffness;
    const float ax = forceX / mass;
    vx = (vx + ax) * damping;
    x = x + vx;

    float forceY = (targetY - y) * stiffness;
    forceY = forceY + gravity;
    // Mass must not be zero. At rest the forces cancel: with stiffness 0.2 and gravity 6, that is
    // 30 below the target.
    const float ay = forceY / mass;
    vy = (vy + ay) * damping;
    y = y + vy;
}

void springBody::display(float anchorX, float anchorY) const {
    ofSetHexColor(0x000000);
    ofEllipse(x, y, radius * 2, radius * 2);
    ofSetHexColor(0xFFFFFF);
    ofLine(x, y, anchorX, anchorY);
}
