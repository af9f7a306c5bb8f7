#pragma once

#include <memory>

#include "baseWindow.h"
#include "glRenderer.h"
#include "waylandDisplay.h"
#include "waylandEgl.h"

struct libdecor;
struct libdecor_configuration;
struct libdecor_frame;
struct wl_array;
struct wl_callback;
struct wl_output;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

// The Wayland window on Linux: an xdg-shell toplevel on the display's connection, drawn with
// desktop OpenGL through EGL. Decorated by the compositor where it offers that, by libdecor
// where it does not.
class ofAppWaylandWindow : public ofAppBaseWindow {
  public:
    explicit ofAppWaylandWindow(std::unique_ptr<WaylandDisplay> display);
    ~ofAppWaylandWindow() override;
    ofAppWaylandWindow(const ofAppWaylandWindow&) = delete;
    ofAppWaylandWindow& operator=(const ofAppWaylandWindow&) = delete;

    void setupOpenGL(int width, int height, int screenMode) override;
    // Shown by the compositor with its first buffer, which the first frame after setup commits.
    void showWindow() override {}
    void pollEvents() override;
    void sleepUntil(clock::time_point deadline) override;
    void waitEvents(clock::time_point deadline) override;
    void swapBuffers() override;
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool on) override;
    ofRenderer& renderer() override { return gl; }

    // Listener entry points; not for other callers.
    void onSurfaceEnter(wl_output* output);
    void onSurfaceLeave(wl_output* output);
    void onConfigureSize(int width, int height);
    void onConfigureStates(const wl_array* states);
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
    void applyGeometry();
    float scaleFor(int width, int height);
    void seenAgain();

    std::unique_ptr<WaylandDisplay> display;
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
    WaylandEgl egl;
    bool swapped = false;
    // Whether the compositor says nobody sees the window (as configured, then as acknowledged),
    // and how many frames have passed since the last one's callback was asked for.
    bool configuredSuspended = false;
    bool suspended = false;
    int framesUnanswered = 0;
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
};
