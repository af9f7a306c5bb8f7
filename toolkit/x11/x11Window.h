#pragma once

#include <utility>

#include "baseWindow.h"
#include "glRenderer.h"
#include "linux/launchToken.h"
#include "x11/x11Glx.h"
#include "x11/xAtoms.h"
#include "x11/xResources.h"
#include "x11/xSyncRequest.h"
#include "x11/xVisibility.h"

// The X window on Linux: Xlib for the window and its events, on one connection, GLX for its
// context and swap control, OpenGL for drawing.
class ofAppX11Window : public ofAppBaseWindow {
  public:
    void setupOpenGL(int width, int height, int screenMode) override;
    void showWindow() override;
    void pollEvents() override;
    void sleepUntil(clock::time_point deadline) override;
    void waitEvents(clock::time_point deadline) override;
    void swapBuffers() override;
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool on) override;
    ofRenderer& renderer() override { return gl; }

  private:
    void take(XEvent& event);
    void takeKey(XKeyEvent& event);
    void takeClientMessage(const XClientMessageEvent& message);
    void takeConfigure(const XConfigureEvent& configure);
    void tellLauncher();
    void followDesktop();
    void readDesktop();
    void rescale(int width, int height);
    int pixelsOf(int units) const;
    int unitsOf(int position) const;
    int unitsCovering(int pixels) const;

    ofGLRenderer gl;
    X11Glx glx;
    Display* display = nullptr;
    Window root = 0;
    Window window = 0;
    XDesktopScale desktopScale;         // as the desktop gives it, before the rule is kept
    std::pair<int, int> workSize{0, 0}; // of the current desktop; none for a full-screen window
    double scale = 1;                   // device pixels per unit of the desktop's
    XVisibility visibility;
    XSyncRequest syncRequest;
    int pixelWidth = 0, pixelHeight = 0; // as the server last said
    bool fullScreen = false;
    bool shown = false;
    bool desktopChanged = false; // a property of the root the scale depends on
    XAtoms atoms;
    LinuxLaunchToken startupId{"DESKTOP_STARTUP_ID"};
};
