#pragma once

#include <cstdint>

#include "linux/launchToken.h"

struct wl_registry;
struct wl_surface;
struct xdg_activation_v1;

// The launcher's activation token handed back to the compositor (xdg-activation-v1), which may
// then give the new window the keyboard: compositors with strict focus rules give it only with
// a valid token. A token the compositor does not know is no fault; it ignores it.
class WaylandActivation {
  public:
    WaylandActivation() = default;
    WaylandActivation(const WaylandActivation&) = delete;
    WaylandActivation& operator=(const WaylandActivation&) = delete;

    // A global the registry announces: true if it is xdg_activation_v1, which is then bound.
    bool offer(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    // Once the surface is first committed with content, which the compositor can then activate:
    // the token, where the launcher gave one and the compositor offers the protocol. Once only.
    void activate(wl_surface* surface);
    // Before the connection closes; not on one that is lost.
    void destroy();

  private:
    xdg_activation_v1* activation = nullptr;
    LinuxLaunchToken token{"XDG_ACTIVATION_TOKEN"};
};
