#include "waylandIcon.h"

// This release's wayland-protocols has no xdg-toplevel-icon: the desktop file names the icon.

void WaylandIcon::destroy() {}

bool WaylandIcon::offer(wl_registry*, uint32_t, const char*, uint32_t) {
    return false;
}

void WaylandIcon::set(wl_shm*, xdg_toplevel*) {}
