#pragma once

#include "baseWindow.h"
#include "glRenderer.h"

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
    ofRenderer& renderer() override { return gl; }

  private:
    ofGLRenderer gl;
    _XDisplay* display = nullptr;
    unsigned long window = 0; // the X window's id
};
