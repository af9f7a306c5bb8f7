// The scene springchain draws, in fixed-function OpenGL for the bare loops: the same calls
// whichever window system the context came from, so that the loops differ only in that.
#pragma once

class BareScene {
  public:
    // With the loop's context current.
    BareScene();

    // Steps both discs toward the target and draws one frame of the 200x200 window.
    void draw(float targetX, float targetY);

  private:
    struct Body {
        float vx = 0, vy = 0, x = 0, y = 100;

        void step(float targetX, float targetY);
    };
    struct Vertex {
        float x, y;
    };

    void drawBody(const Body& body, float anchorX, float anchorY);

    Vertex unitCircle[50];
    Vertex scratch[50];
    Body lead, trail;
};
