#include "linuxWindow.h"

#include "x11/glutWindow.h"
#if defined(SPRINGCHAIN_WAYLAND)
#include "wayland/waylandWindow.h"
#endif

ofAppLinuxWindow::ofAppLinuxWindow() = default;
ofAppLinuxWindow::~ofAppLinuxWindow() = default;

void ofAppLinuxWindow::setupOpenGL(int width, int height, int screenMode) {
#if defined(SPRINGCHAIN_WAYLAND)
    platform = ofAppWaylandWindow::connect();
#endif
    if (!platform)
        platform = std::make_unique<ofAppX11Window>();
    platform->setupOpenGL(width, height, screenMode);
}

void ofAppLinuxWindow::setWindowShape(int width, int height) {
    if (platform)
        platform->setWindowShape(width, height);
}

void ofAppLinuxWindow::setVerticalSync(bool on) {
    if (platform)
        platform->setVerticalSync(on);
}
