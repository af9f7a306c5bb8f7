#include "linuxWindow.h"

#include <cstdlib>

#include "fault.h"
#include "x11/x11Window.h"

namespace {

// Started where there is no display at all (a text console, a service, ssh without -X): one
// line for both windows, naming what WAYLAND_DISPLAY named where it is set.
void requireADisplay(const std::string& waylandMissed) {
    const char* x = std::getenv("DISPLAY");
    if (x && *x)
        return;
    if (waylandMissed.empty())
        ofFail("no display: neither WAYLAND_DISPLAY nor DISPLAY is set");
    ofFail("no display: %s, and DISPLAY is not set", waylandMissed.c_str());
}

} // namespace

ofAppLinuxWindow::ofAppLinuxWindow() = default;
ofAppLinuxWindow::~ofAppLinuxWindow() = default;

void ofAppLinuxWindow::setupOpenGL(int width, int height, int screenMode) {
    std::string waylandMissed;
    platform = waylandConnect(waylandMissed);
    if (!platform) {
        requireADisplay(waylandMissed);
        platform = std::make_unique<ofAppX11Window>();
    }
    platform->setupOpenGL(width, height, screenMode);
}
