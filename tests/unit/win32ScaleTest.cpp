// The Windows window's sizes at a DPI: what it asks Windows for, and what it makes of the rect
// Windows suggests when the DPI changes.

#include <gtest/gtest.h>
#include <string>

#include "glRenderer.h"
#include "win32/win32Scale.h"

namespace {

// A frame as a titled window's may be at any DPI: 8 pixels each side, a title bar above.
constexpr Win32Size frame{16, 39};

std::string text(Win32Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// What WM_GETDPISCALEDSIZE is answered with comes back, in WM_DPICHANGED's suggested rect, as
// the same size in units, with a client area the renderer's view fills to the pixel.
TEST(Win32Scale, ASizeAskedForAtADpiComesBackTheSameInUnits) {
    for (const unsigned dpi : {96u, 120u, 144u, 168u, 192u, 240u})
        for (const Win32Size units :
             {Win32Size{200, 200}, Win32Size{1024, 768}, Win32Size{201, 199}, Win32Size{1, 1}}) {
            SCOPED_TRACE(text(units) + " at " + std::to_string(dpi) + " dpi");
            const float scale = dpi / 96.f;
            const Win32Size outer = win32WindowSize(units, scale, frame);
            EXPECT_EQ(
                text({outer.width - frame.width, outer.height - frame.height}),
                text({ofScaledPixels(units.width, scale), ofScaledPixels(units.height, scale)}));
            const Win32Rescale back = win32Rescaled(outer, dpi, frame);
            EXPECT_FLOAT_EQ(back.scale, scale);
            EXPECT_EQ(text(back.units), text(units));
        }
}

// Windows' own suggestion, where it is not asked (per-monitor v1: the whole window scaled,
// frame and all), need not be whole units: the client area is what is left inside the frame
// at the new DPI, in the nearest units.
TEST(Win32Scale, ASuggestedRectGivesTheScaleAndTheClientAreaInUnits) {
    const struct {
        Win32Size suggested;
        unsigned dpi;
        Win32Size frameAtDpi;
        float scale;
        Win32Size units;
    } cases[] = {
        {{316, 339}, 144, frame, 1.5f, {200, 200}},
        {{416, 439}, 192, frame, 2.f, {200, 200}},
        {{216, 239}, 96, frame, 1.f, {200, 200}},
        {{324, 358}, 144, {24, 58}, 1.5f, {200, 200}},
        {{326, 361}, 144, {24, 58}, 1.5f, {201, 202}},
        {{267, 290}, 120, frame, 1.25f, {201, 201}},
        {{216, 239}, 0, frame, 1.f, {200, 200}}, // a DPI Windows could not tell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text(c.suggested) + " at " + std::to_string(c.dpi) + " dpi");
        const Win32Rescale rescale = win32Rescaled(c.suggested, c.dpi, c.frameAtDpi);
        EXPECT_FLOAT_EQ(rescale.scale, c.scale);
        EXPECT_EQ(text(rescale.units), text(c.units));
    }
}

} // namespace
