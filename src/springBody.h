#pragma once

// One link of the chain: a disc hanging on a damped spring below an anchor that may move
// every frame. One update is one frame's step, whatever the real frame interval.
class springBody {
  public:
    springBody(float x, float y, float mass, float gravity);

    void update(float targetX, float targetY);
    void display(float anchorX, float anchorY) const;

    float vx;
    float vy;
    float x;
    float y;
    float gravity;
    float mass;
    float radius;
    float stiffness;
    float damping;
};
