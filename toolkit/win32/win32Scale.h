#pragma once

// A window's DPI as the desktop's scale, and the sizes that follow from it. Plain arithmetic
// with no <windows.h>, so that it is tested on any platform.

namespace win32 {
constexpr unsigned defaultDpi = 96; // 100 %: a unit is a device pixel
} // namespace win32

struct Win32Size {
    int width = 0;
    int height = 0;
    bool operator==(const Win32Size& other) const {
        return width == other.width && height == other.height;
    }
};

// Device pixels per unit at a DPI.
float win32ScaleOf(unsigned dpi);

// A client area's size in units, from its device pixels: the nearest, so that a size the app
// asks for comes back as the same number at every scale (201 units at 1.25 are 251 pixels,
// 200.8 units).
Win32Size win32UnitsOf(Win32Size pixels, float scale);

// The window's outer size, for a client area of so many units at a scale where the window's
// frame adds `frame` device pixels: what WM_GETDPISCALEDSIZE asks for, and what a size the app
// asks for is given.
Win32Size win32WindowSize(Win32Size units, float scale, Win32Size frame);

// What a window becomes when its DPI changes and Windows suggests an outer size for it
// (WM_DPICHANGED): the scale, and the client area in units once the frame at that DPI is taken
// off.
struct Win32Rescale {
    float scale = 1;
    Win32Size units;
};
Win32Rescale win32Rescaled(Win32Size suggested, unsigned dpi, Win32Size frame);
