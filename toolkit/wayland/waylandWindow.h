#pragma once

#include <memory>
#include <vector>

#include "baseWindow.h"
#include "glRenderer.h"
#include "waylandOutputs.h"
#include "waylandSeat.h"

struct libdecor;
struct libdecor_configuration;
struct libdecor_frame;
struct wl_callback;
struct wl_display;
struct wl_egl_window;
struct wl_output;
struct wl_registry;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;

// The Wayland window on Linux: wayland-client and xdg-shell for the window and its input, EGL
// for desktop OpenGL in it, so that it draws as the X window does. Decorated by the compositor
// where it offers that, by libdecor where it does not.
class ofAppWaylandWindow : public ofAppBaseWindow {
  public:
    explicit ofAppWaylandWindow(wl_display* display);
    ~ofAppWaylandWindow() override;
    ofAppWaylandWindow(const ofAppWaylandWindow&) = delete;
    ofAppWaylandWindow& operator=(const ofAppWaylandWindow&) = delete;

    void setupOpenGL(int width, int height, int screenMode) override;
    void pollEvents() override;
    void waitEvents(clock::time_point deadline) override;
    void swapBuffers() override;
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool on) override;
    ofRenderer& renderer() override { return gl; }

    // Listener entry points; not for other callers.
    void onGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void onGlobalRemove(uint32_t name);
    void onOutputScale(wl_output* output, int scale);
    void onSurfaceEnter(wl_output* output);
    void onSurfaceLeave(wl_output* output);
    void onConfigureSize(int width, int height);
    void onXdgSurfaceConfigure(uint32_t serial);
    void onLibdecorConfigure(libdecor_configuration* configuration);
    void onPreferredScale(uint32_t scale120);
    void onFrameDone();
    void onSyncDone();
    void onClose();
    void onLibdecorCommit();

  private:
    void openToplevel(bool fullScreen);
    void openGL();
    void makeSurface();
    void dispatch();
    void readAvailable();
    void applyGeometry();

    wl_display* display;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zxdg_decoration_manager_v1* decorationManager = nullptr;
    wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
    wp_viewporter* viewporter = nullptr;
    struct Output {
        wl_output* output;
        uint32_t name;
    };
    std::vector<Output> outputList;
    WaylandOutputs outputs;
    std::vector<std::unique_ptr<WaylandSeat>> seats;
    WaylandSeatContext seatContext;

    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor* decor = nullptr;
    libdecor_frame* frame = nullptr;
    wp_fractional_scale_v1* fractionalScale = nullptr;
    wp_viewport* viewport = nullptr;
    bool configured = false;
    wl_callback* frameCallback = nullptr;
    wl_callback* syncCallback = nullptr;

    wl_egl_window* eglWindow = nullptr;
    void* eglDisplay = nullptr;
    void* eglSurface = nullptr;
    void* eglContext = nullptr;
    void* eglConfig = nullptr;
    bool swapped = false;
    ofGLRenderer gl;

    // The size the app asked for, or the compositor last gave; what frames are drawn at, in
    // the app's units; and the buffer's pixels per unit: an integer for wl_surface's buffer
    // scale, or 120ths of one where the compositor offers fractional scales.
    int wantedWidth = 0;
    int wantedHeight = 0;
    int width = 0;
    int height = 0;
    int bufferScale = 1;
    uint32_t preferredScale120 = 0;
    float pixelScale = 0;
    bool scaleChanged = false;
};
