#include "linuxWindow.h"

// Built where the Wayland platform is not: always X.
std::unique_ptr<ofAppBaseWindow> waylandConnect() {
    return nullptr;
}
