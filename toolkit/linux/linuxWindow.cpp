/*
 * Picks the window system during setupOpenGL; platform is null until then, so that call must come
 * before the forwarded ones.
 */
#include "linuxWindow.h"

#include "x11/x11Window.h"

ofAppLinuxWindow::ofAppLinuxWindow() = default;
ofAppLinuxWindow::~ofAppLinuxWindow() = default;

void ofAppLinuxWindow::setupOpenGL(int width, int height, int screenMode) {
    platform = waylandConnect();
    if (!platform)
        platform = std::make_unique<ofAppX11Window>();
    platform->setupOpenGL(width, height, screenMode);
}
