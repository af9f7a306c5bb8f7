#include "waylandActivation.h"

#include <cstring>
#include <wayland-client.h>

#include "xdg-activation-v1-client.h"

namespace {

// libwayland sends no message longer than its 4096-byte buffer, and one that is would break
// the connection: a token longer than compositors make (KWin's and wlroots' are a few dozen
// bytes) is left.
constexpr size_t longestToken = 4000;

} // namespace

bool WaylandActivation::offer(wl_registry* registry, uint32_t name, const char* interface,
                              uint32_t) {
    if (std::strcmp(interface, xdg_activation_v1_interface.name) != 0)
        return false;
    activation = static_cast<xdg_activation_v1*>(
        wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    return true;
}

void WaylandActivation::activate(wl_surface* surface) {
    if (!token.given())
        return;
    const std::string& value = token.value();
    if (activation && !value.empty() && value.size() <= longestToken)
        xdg_activation_v1_activate(activation, value.c_str(), surface);
    token.done();
}

void WaylandActivation::destroy() {
    if (activation)
        xdg_activation_v1_destroy(activation);
    activation = nullptr;
}
