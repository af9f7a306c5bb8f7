// The one rule for the scale a window draws at: the desktop's, if it is a scale at all, lowered
// so that the window fits its work area.

#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "glRenderer.h"
#include "windowScale.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(WindowScale, WhatIsNotADesktopsScaleIsOneAndSaidOncePerSource) {
    const struct {
        double scale;
        const char* source;
        double expected;
        const char* said; // the line on stderr, the program's name left out; "" for none
    } cases[] = {
        {1, "Xft.dpi 96", 1, ""},
        {0.5, "Xft.dpi 48", 0.5, ""},
        {1.25, "120 DPI", 1.25, ""},
        {5, "Xft.dpi 480", 5, ""},
        {20, "Xft.dpi 1920", 1,
         "ignored the desktop's scale 20 (Xft.dpi 1920 of WhatIsNotADesktopsScale): a scale is "
         "from 0.5 to 5; drawing at scale 1"},
        {100, "Xft.dpi 9600", 1, "ignored the desktop's scale 100"},
        {22369621.333, "Xft.dpi 2147483648", 1, "ignored the desktop's scale 2.23696e+07"},
        {inf, "Xft.dpi 1e400", 1, "ignored the desktop's scale inf (Xft.dpi 1e400 of"},
        {0, "Xft.dpi 0", 1, "ignored the desktop's scale 0 (Xft.dpi 0 of"},
        {-1.5, "Xft.dpi -144", 1, "ignored the desktop's scale -1.5"},
        {1 / 96.0, "Xft.dpi 1", 1, "ignored the desktop's scale 0.0104167"},
        {-inf, "Xft.dpi -1e400", 1, "ignored the desktop's scale -inf"},
        {nan, "Xft.dpi large", 1,
         "ignored the desktop's scale (Xft.dpi large of WhatIsNotADesktopsScale): not a number; "
         "drawing at scale 1"},
        {10, "wl_output.scale 10", 1, "ignored the desktop's scale 10 (wl_output.scale 10 of"},
    };
    // Sources of this test's own: each is said once in the whole process.
    const std::string of = " of WhatIsNotADesktopsScale";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = c.source + of;
        testing::internal::CaptureStderr();
        EXPECT_DOUBLE_EQ(ofWindowScale(c.scale, source, 200, 200, 0, 0), c.expected);
        const std::string said = testing::internal::GetCapturedStderr();
        if (*c.said) {
            EXPECT_NE(said.find(std::string(": ") + c.said), std::string::npos) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        // A live setting is read again at each change: the same value is not said again.
        testing::internal::CaptureStderr();
        ofWindowScale(c.scale, source, 200, 200, 0, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(WindowScale, AWindowThatWouldNotFitItsWorkAreaIsDrawnAtTheLargestScaleThatFits) {
    const struct {
        double scale;
        int width, height;         // units
        int workWidth, workHeight; // device pixels; 0 where unknown
        double expected;
    } cases[] = {
        {2, 200, 200, 1280, 1024, 2},     // fits
        {5, 200, 200, 1280, 1024, 5},     // fits to the pixel
        {5, 200, 200, 1366, 768, 3.84},   // the laptop's height bounds it
        {2.5, 200, 200, 800, 480, 2.4},   // the Pi's display
        {3, 200, 200, 1920, 400, 2},      // a wide, short work area
        {2, 1024, 768, 1280, 1024, 1.25}, // the window as it is opened
        {1.5, 201, 199, 300, 1024, 300.0 / 201},
        {2, 200, 200, 0, 0, 2},      // no work area known
        {2, 200, 200, 300, 0, 1.5},  // only a width known
        {2, 1024, 768, 800, 480, 1}, // never below 1
        {1, 1024, 768, 800, 480, 1},
        {0.5, 1024, 768, 800, 480, 0.5}, // nor lowered from below 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.scale) + " in " + std::to_string(c.workWidth) + "x" +
                     std::to_string(c.workHeight));
        const double scale =
            ofWindowScale(c.scale, "test", c.width, c.height, c.workWidth, c.workHeight);
        EXPECT_NEAR(scale, c.expected, 1e-5);
        if (scale > 1 && c.workWidth > 0) {
            EXPECT_LE(ofScaledPixels(c.width, static_cast<float>(scale)), c.workWidth);
        }
        if (scale > 1 && c.workHeight > 0) {
            EXPECT_LE(ofScaledPixels(c.height, static_cast<float>(scale)), c.workHeight);
        }
    }
}

} // namespace
