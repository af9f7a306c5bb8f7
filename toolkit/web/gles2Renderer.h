#pragma once

#include <vector>

#include "graphics.h"

// Draws with OpenGL ES 2 shaders, as WebGL 1 offers it, into the current context. ES 2 has
// no fixed-function pipeline and no line smoothing: a smoothed line is a quad a pixel wider
// than the line on each side, its coverage worked out per fragment.
class ofGles2Renderer : public ofRenderer {
  public:
    // Makes the shaders, buffer and state in the current context; false if they cannot be
    // made. Called again once a lost context has come back, whose objects are all gone.
    bool setup();
    // The context is gone: nothing is drawn, and no GL is called, until setup succeeds again.
    void lose() { ready = false; }
    // Device pixels per unit of the view: the view stays in the window's units.
    void setPixelScale(float scale) { pixelScale = scale; }

    void beginFrame(int width, int height, ofColor background) override;
    void setSmoothing(bool on) override;
    void drawPolygon(const std::vector<ofPoint>& points, ofColor color, bool filled) override;
    void drawLine(ofPoint from, ofPoint to, ofColor color) override;

  private:
    struct Vertex {
        float x, y;          // in the view's units
        float across, along; // from the line's axis and its start, in device pixels
    };
    void draw(unsigned mode, ofColor color, float length);

    unsigned program = 0;
    unsigned buffer = 0;
    int position = -1, offset = -1;
    int view = -1, colour = -1, line = -1;
    float pixelScale = 1;
    bool smoothing = false;
    bool ready = false;
    std::vector<Vertex> vertices;
};
