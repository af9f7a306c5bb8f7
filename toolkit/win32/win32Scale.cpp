#include "win32Scale.h"

#include <cmath>

#include "glRenderer.h"

float win32ScaleOf(unsigned dpi) {
    // A DPI of 0 is a failed query: Windows says so rather than give a value.
    return dpi ? static_cast<float>(dpi) / win32::defaultDpi : 1.f;
}

Win32Size win32UnitsOf(Win32Size pixels, float scale) {
    return {static_cast<int>(std::lround(pixels.width / scale)),
            static_cast<int>(std::lround(pixels.height / scale))};
}

// In pixels the way the renderer's view covers them, so that the view fills the client area.
Win32Size win32WindowSize(Win32Size units, float scale, Win32Size frame) {
    return {ofScaledPixels(units.width, scale) + frame.width,
            ofScaledPixels(units.height, scale) + frame.height};
}

Win32Rescale win32Rescaled(Win32Size suggested, unsigned dpi, Win32Size frame) {
    const float scale = win32ScaleOf(dpi);
    return {scale,
            win32UnitsOf({suggested.width - frame.width, suggested.height - frame.height}, scale)};
}
