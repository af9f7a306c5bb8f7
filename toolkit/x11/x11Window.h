#pragma once

#include <memory>

#include "baseWindow.h"
#include "glRenderer.h"
#include "x11/xResources.h"
#include "x11/xVisibility.h"

struct _XDisplay;

// The X window on Linux: freeglut for the window and its events, GLX for the display's
// connection and swap control, OpenGL for drawing.
class ofAppX11Window : public ofAppBaseWindow {
  public:
    void setupOpenGL(int width, int height, int screenMode) override;
    void showWindow() override;
    void pollEvents() override;
    void waitEvents(clock::time_point deadline) override;
    void swapBuffers() override;
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool on) override;
    ofRenderer& renderer() override { return gl; }

  private:
    void followScale();
    void rescale(int width, int height);

    struct Closer {
        void operator()(_XDisplay* connection) const;
    };

    ofGLRenderer gl;
    _XDisplay* display = nullptr;
    unsigned long window = 0; // the X window's id
    // A connection of the window's own that hears of the desktop's scale changing.
    std::unique_ptr<_XDisplay, Closer> watcher;
    unsigned long resourceManager = 0; // the atom of the root's resources
    XDesktopScale desktopScale;        // as the desktop gives it, before the rule is kept
    XVisibility visibility;            // heard on the watcher too
    bool fullScreen = false;
    bool shown = false;
};
