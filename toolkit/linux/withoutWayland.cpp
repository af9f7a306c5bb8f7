#include "linuxWindow.h"

// Built where the Wayland platform is not: always X.
std::unique_ptr<ofAppBaseWindow> ofConnectWayland() {
    return nullptr;
}
