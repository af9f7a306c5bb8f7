#pragma once

#include <memory>
#include <string>

#include "baseWindow.h"

// The window on Linux, chosen as it opens: on Wayland when WAYLAND_DISPLAY names a socket
// (unset, $XDG_RUNTIME_DIR/wayland-0), even when DISPLAY is set too; on X when WAYLAND_DISPLAY
// is set but empty, or no socket is where it points. A socket that is there but refuses the
// connection ends the program with a message rather than quietly running somewhere else
// (`WAYLAND_DISPLAY= springchain` runs it on X); so does having neither, in one line that names
// both variables. Every call of the seam goes on to the window it opened.
class ofAppLinuxWindow : public ofAppBaseWindow {
  public:
    ofAppLinuxWindow();
    ~ofAppLinuxWindow() override;

    void setupOpenGL(int width, int height, int screenMode) override;
    void showWindow() override { platform->showWindow(); }
    void pollEvents() override { platform->pollEvents(); }
    void sleepUntil(clock::time_point deadline) override { platform->sleepUntil(deadline); }
    void waitEvents(clock::time_point deadline) override { platform->waitEvents(deadline); }
    void swapBuffers() override { platform->swapBuffers(); }
    void setWindowShape(int width, int height) override { platform->setWindowShape(width, height); }
    void setVerticalSync(bool on) override { platform->setVerticalSync(on); }
    clock::time_point now() const override { return platform->now(); }
    ofRenderer& renderer() override { return platform->renderer(); }
    void runLoop(bool (*turn)()) override { platform->runLoop(turn); }

  private:
    std::unique_ptr<ofAppBaseWindow> platform;
};

// The Wayland window, connected to the compositor WAYLAND_DISPLAY names; null for X instead,
// with `missed` saying what WAYLAND_DISPLAY names that is not there, where it is set. In
// wayland/, or linux/withoutWayland.cpp where the build has no Wayland.
std::unique_ptr<ofAppBaseWindow> waylandConnect(std::string& missed);
