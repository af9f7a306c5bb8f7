#pragma once

#include <cstdint>
#include <vector>

struct wl_buffer;
struct wl_registry;
struct wl_shm;
struct xdg_toplevel;
struct xdg_toplevel_icon_manager_v1;

// The program's icon on its toplevel, where the compositor takes one (xdg-toplevel-icon-v1):
// run from a build, with no desktop file installed, the window shows it rather than the
// compositor's generic one. Built where the release's wayland-protocols has the protocol, and
// a build without it offers nothing (waylandWithoutIcon.cpp).
class WaylandIcon {
  public:
    WaylandIcon() = default;
    WaylandIcon(const WaylandIcon&) = delete;
    WaylandIcon& operator=(const WaylandIcon&) = delete;

    // A global the registry announces: true if it is the icon manager, which is then bound.
    bool offer(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    // Every size of the icon, for the toplevel's next commit; nothing where it is not offered.
    void set(wl_shm* shm, xdg_toplevel* toplevel);
    // Before the connection closes; not on one that is lost.
    void destroy();

  private:
    xdg_toplevel_icon_manager_v1* manager = nullptr;
    // Kept while the window lives: the compositor may read them whenever it draws the icon.
    std::vector<wl_buffer*> buffers;
};
