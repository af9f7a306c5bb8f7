#pragma once

#include "graphics.h"
#include "windowScale.h"

// Draws with the fixed-function OpenGL pipeline into the current context.
class ofGLRenderer : public ofRenderer {
  public:
    void beginFrame(int width, int height, ofColor background) override;
    void setSmoothing(bool on) override;
    void drawPolygon(const std::vector<ofPoint>& points, ofColor color, bool filled) override;
    void drawLine(ofPoint from, ofPoint to, ofColor color) override;

    // Buffer pixels per unit of the app's view, for a window system that scales windows up:
    // the view and its lines keep their size in units, drawn with more pixels.
    void setPixelScale(float scale) { pixelScale = scale; }

  private:
    float pixelScale = 1;
};

// Whether a space-separated extension list, such as GLX's or WGL's, names this one whole.
bool ofHasExtension(const char* list, const char* name);
