#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "waylandActivation.h"
#include "waylandIcon.h"
#include "waylandOutputs.h"
#include "waylandSeat.h"

struct wl_display;
struct wl_output;
struct wl_registry;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

// The connection to the compositor and the globals it offers: what a window is made with, the
// outputs it may be shown on, and the seats whose input it gets. Pumps the connection's events.
// A broken connection ends the program (ofLoseDisplay), from wherever it is met.
class WaylandDisplay {
  public:
    using clock = std::chrono::steady_clock;

    // Connects to the compositor that WAYLAND_DISPLAY names, or to wayland-0 when it is unset.
    // Null, for X to be used instead, when there is none to connect to: WAYLAND_DISPLAY is set
    // but empty, or no socket is where it points (said in `missed`, where it is set). A socket
    // that is there but takes no connection ends the process with a message.
    static std::unique_ptr<WaylandDisplay> connect(std::string& missed);

    explicit WaylandDisplay(wl_display* display);
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // The globals, then what they say of themselves: each output's scale, each seat's devices.
    // Ends the program without those a window cannot do without.
    void bindGlobals();

    // Events already read, without waiting.
    void dispatch();
    // Everything the socket holds already, without waiting, each read dispatched.
    void readAvailable();
    // Requests written so far sent on, as far as the socket takes them now.
    void flush();
    // Until the socket has events to read, the deadline is reached, or a request to end comes;
    // events already queued return at once, for the next turn.
    void wait(clock::time_point deadline);
    // The held keys' repeats due by now.
    void repeatKeys(clock::time_point now);
    // The window's scale changed: each seat's cursor over it is made again to match.
    void rescaleCursors(int scale);
    [[noreturn]] static void failed();

    // Listener entry points; not for other callers.
    void onGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void onGlobalRemove(uint32_t name);
    void onOutputMode(wl_output* output, int width, int height);
    void onOutputScale(wl_output* output, int scale);

    wl_display* const display;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_decoration_manager_v1* decorationManager = nullptr;
    wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    WaylandIcon icon;
    WaylandActivation activation;
    WaylandOutputs outputs;
    WaylandSeatContext seatContext;
    // An output came, went or changed its scale or size since the window last looked.
    bool scaleChanged = false;

  private:
    struct Output {
        wl_output* output;
        uint32_t name;
    };
    std::vector<Output> outputList;
    std::vector<std::unique_ptr<WaylandSeat>> seats;
};
