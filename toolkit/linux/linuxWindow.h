#pragma once

#include <memory>

#include "window.h"

// The window on Linux, chosen as it opens: on Wayland when WAYLAND_DISPLAY names a socket
// (unset, $XDG_RUNTIME_DIR/wayland-0), even when DISPLAY is set too; on X when WAYLAND_DISPLAY
// is set but empty, or no socket is where it points. A socket that is there but refuses the
// connection ends the program with a message rather than quietly running somewhere else
// (`WAYLAND_DISPLAY= springchain` runs it on X). It only hands the seam on to the window it
// opened; the loop's state stays here, in the window the toolkit knows.
class ofAppLinuxWindow : public ofAppBaseWindow {
  public:
    ofAppLinuxWindow();
    ~ofAppLinuxWindow() override;

    void setupOpenGL(int width, int height, int screenMode) override;
    void pollEvents() override { platform->pollEvents(); }
    void waitEvents(clock::time_point deadline) override { platform->waitEvents(deadline); }
    void swapBuffers() override { platform->swapBuffers(); }
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool on) override;
    int getWidth() const override { return platform ? platform->getWidth() : 0; }
    int getHeight() const override { return platform ? platform->getHeight() : 0; }
    ofRenderer& renderer() override { return platform->renderer(); }

  private:
    std::unique_ptr<ofAppBaseWindow> platform;
};

// The name the program knows its window by, on every platform.
using ofAppGlutWindow = ofAppLinuxWindow;
