#pragma once

#include <chrono>
#include <cstdint>

#include "waylandKeyRepeat.h"
#include "waylandKeys.h"

struct wl_compositor;
struct wl_cursor_theme;
struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_shm;
struct wl_touch;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// What every seat shares with the window: its surface, which alone takes the pointer's events
// (decorations drawn on surfaces of their own have theirs), what the cursor is made with, and
// whether input came since the window last looked, a sign that it is seen.
struct WaylandSeatContext {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_surface* surface = nullptr;
    xkb_context* xkb = nullptr;
    int cursorScale = 1;
    bool inputCame = false;
};

// One seat of the compositor, with the pointer, keyboard and touchscreen it has at the time: taken
// when it announces them, let go when it takes them back or goes itself. Hands their events to the
// app.
class WaylandSeat {
  public:
    using clock = std::chrono::steady_clock;

    WaylandSeat(wl_seat* seat, uint32_t name, uint32_t version, WaylandSeatContext& context);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    // The registry's name for it, by which it is taken back.
    uint32_t name() const { return registryName; }

    // The window's scale changed: the cursor over it is made again to match.
    void rescaleCursor();

    // The repeats of a held key due by now, each a release and a press.
    void repeatKeys(clock::time_point now);

    // Listener entry points; not for other callers.
    void onCapabilities(uint32_t capabilities);
    void onPointerEnter(uint32_t serial, wl_surface* surface, double x, double y);
    void onPointerLeave(wl_surface* surface);
    void onPointerMotion(double x, double y);
    void onPointerButton(uint32_t button, bool down);
    void onPointerAxis(int axis, double value);
    void onPointerFrame();
    void onPointerAxisStop(int axis);
    void onPointerAxisDiscrete(int axis, int steps);
    void onPointerAxisValue120(int axis, int steps);
    void onKeymap(int fd, uint32_t size);
    void onKeyboardLeave();
    void onKey(uint32_t key, bool down, uint32_t stamp);
    void onModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    void onRepeatInfo(int32_t rate, int32_t delay);
    void onTouchDown(wl_surface* surface, int id, double x, double y);

  private:
    void takePointer();
    void dropPointer();
    void takeKeyboard();
    void dropKeyboard();
    void takeTouch();
    void dropTouch();
    void setCursor(uint32_t serial);
    void notifyMotion();
    void notifyWheel(int axis);
    int keyCode(uint32_t key) const;

    wl_seat* seat;
    uint32_t registryName;
    uint32_t version;
    WaylandSeatContext& context;

    wl_pointer* pointer = nullptr;
    bool pointerHere = false; // on the window's surface rather than elsewhere
    uint32_t enterSerial = 0;
    int x = 0;
    int y = 0;
    unsigned heldButtons = 0; // bit per GLUT button number
    WaylandWheel wheels[2];
    bool wheelStopped[2] = {false, false};
    wl_surface* cursorSurface = nullptr;
    wl_cursor_theme* cursorTheme = nullptr;
    int cursorThemeScale = 0;

    wl_touch* touch = nullptr; // its fingers are input.h's to track

    wl_keyboard* keyboard = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    WaylandKeyRepeat repeat;
};
