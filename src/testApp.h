#pragma once

#include <memory>

#include "springBody.h"
#include "toolkit.h"

// Two spring bodies in a chain below the pointer: the lead hangs from where the pointer
// last moved with no button held, the trail from the lead.
class testApp : public ofBaseApp {
  public:
    ~testApp() override = default;

    void setup() override;
    void update() override;
    void draw() override;

    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    using ofBaseApp::mouseReleased;

    std::unique_ptr<springBody> leadSpring;
    std::unique_ptr<springBody> trailSpring;
    float gravity = 0;
    float mass = 0;
    int width = 0;
    int targetX = 0;
    int targetY = 0;
};
