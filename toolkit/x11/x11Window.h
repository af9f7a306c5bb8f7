#pragma once

#include "glRenderer.h"
#include "window.h"

struct _XDisplay;

// The X window on Linux: freeglut for the window and its events, GLX for the display's
// connection and swap control, OpenGL for drawing.
class ofAppX11Window : public ofAppBaseWindow {
  public:
    void setupOpenGL(int width, int height, int screenMode) override;
    void pollEvents() override;
    void waitEvents(clock::time_point deadline) override;
    void swapBuffers() override;
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool on) override;
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    ofRenderer& renderer() override;

  private:
    static void onReshape(int width, int height);

    ofGLRenderer gl;
    _XDisplay* display = nullptr;
    int width = 0;
    int height = 0;
};
