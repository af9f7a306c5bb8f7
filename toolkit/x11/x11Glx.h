#pragma once

#include <GL/glx.h>
#include <optional>

// GLX for the X window: a double-buffered RGBA config with alpha and depth, a context, and swap
// control. Until the window is shown the context is current on a 1×1 pbuffer, so that the
// driver gives no buffers to the window at the size it was made at; the interval the app asks
// for meanwhile is kept for the window.
class X11Glx {
  public:
    // The config, or ofFail where the screen has none.
    void chooseConfig(Display* connection, int screen);
    XVisualInfo* visual() const { return visualInfo; }
    // The context, current on the pbuffer (on the window where no pbuffer can be made); ofFail
    // where none can be made current.
    void makeContext(Window window);
    // From now on current on the window, with the interval asked for so far.
    void moveToWindow();
    void swap() { glXSwapBuffers(connection, window); }
    // Only entry points the screen advertises are called, their errors trapped: some drivers
    // accept a call to an unadvertised one and then fail the next swap.
    void setSwapInterval(int interval);

  private:
    bool makeCurrent(GLXDrawable drawable);
    void applySwapInterval(int interval);

    Display* connection = nullptr;
    int screen = 0;
    GLXFBConfig config = nullptr;
    XVisualInfo* visualInfo = nullptr;
    GLXContext context = nullptr;
    Window window = 0; // drawn on directly, as GLX allows: others know the window by its id
    GLXPbuffer pbuffer = 0;
    std::optional<int> heldInterval; // asked for while on the pbuffer
};
