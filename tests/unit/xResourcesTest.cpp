#include <gtest/gtest.h>

#include "windowScale.h"
#include "x11/xResources.h"

namespace {

// Through the rule every platform's scale is kept to, which takes what is not a scale as 1.
TEST(XResources, TheScaleIsXftDpiOver96AndOneWithoutAUsableOne) {
    const struct {
        const char* resources;
        double scale;
    } cases[] = {
        {"", 1},
        {"Xcursor.size:\t24\nXft.antialias:\t1\n", 1},
        {"Xft.dpi:\t96\n", 1},
        {"Xft.dpi:\t144\n", 1.5},
        {"Xft.dpi:\t192\n", 2},
        {"Xft.dpi:\t120.0", 1.25}, // no newline at the end
        // Among other resources, spaced as hand-written files are.
        {"Xft.antialias:\t1\n  Xft.dpi :  144 \t\nXft.hinting:\t1\n", 1.5},
        // Only the whole name counts.
        {"Xft.dpiX:\t144\nMyXft.dpi:\t192\n*dpi:\t144\n", 1},
        {"Xft.dpi:\t144\nXft.dpi:\t192\n", 2},
        {"Xft.dpi:\t0\n", 1},
        {"Xft.dpi:\t-144\n", 1},
        {"Xft.dpi:\tlarge\n", 1},
        {"Xft.dpi:\t144dpi\n", 1},
        {"Xft.dpi:\n", 1},
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        const XDesktopScale desktop = ofScaleOfXResources(c.resources);
        EXPECT_DOUBLE_EQ(ofWindowScale(desktop.scale, desktop.source, 200, 200, 0, 0), c.scale)
            << '"' << c.resources << '"';
    }
    testing::internal::GetCapturedStderr();
}

} // namespace
