#pragma once

struct wl_display;
struct wl_egl_window;
struct wl_surface;

// Desktop OpenGL on a Wayland surface through EGL: eight bits a channel and opaque, and swaps
// that never wait for the compositor.
class WaylandEgl {
  public:
    WaylandEgl() = default;
    ~WaylandEgl();
    WaylandEgl(const WaylandEgl&) = delete;
    WaylandEgl& operator=(const WaylandEgl&) = delete;

    // EGL on the display and a context, or the program ends saying what is missing.
    void open(wl_display* display);
    // A buffer of this many pixels for the surface, with the context made current on it; made
    // again when there is one already. On failure, a fault (ofFault) and no surface.
    void makeSurface(wl_surface* surface, int pixelWidth, int pixelHeight);
    bool hasSurface() const { return surface != nullptr; }
    // Taken at the next swap.
    void resize(int pixelWidth, int pixelHeight);
    bool swap();
    // Before the surface itself goes.
    void close();

  private:
    void dropSurface();

    wl_egl_window* window = nullptr;
    void* display = nullptr;
    void* surface = nullptr;
    void* context = nullptr;
    void* config = nullptr;
};
