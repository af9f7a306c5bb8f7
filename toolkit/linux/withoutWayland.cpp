#include "linuxWindow.h"

#include <cstdlib>

// Built where the Wayland platform is not: always X.
std::unique_ptr<ofAppBaseWindow> waylandConnect(std::string& missed) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name && *name)
        missed = "WAYLAND_DISPLAY is set, but this build runs on X alone";
    return nullptr;
}
