#pragma once

#include <string>

// The one rule for the scale a window draws at, on every platform: the desktop's scale if it is
// one a desktop sets, lowered where the window would not fit on its screen at it.

// Windows' largest, 500 %: beyond it a value is a typo (Xft.dpi 1920 for 192) or an overflow,
// not a setting, and would ask for a buffer of gigabytes. No desktop sets less than half, which
// would draw the window in a corner of its own size (Xft.dpi 1 gives 2 pixels).
constexpr double ofLargestScale = 5;
constexpr double ofSmallestScale = 0.5;

// The pixels a length of units covers at a scale: rounded, halves away from zero, as the
// renderers' views are.
int ofScaledPixels(int units, float scale);

// The scale for a window of width x height units, from the desktop's scale and the work area of
// the screen or output it is on, in device pixels (0 where the platform cannot tell).
//
// A scale that is not a number from ofSmallestScale to ofLargestScale is ignored: 1, and a
// line on stderr naming `source`, what the platform read it from ("Xft.dpi 1920"), once for each
// source seen. Then, where the window's device pixels would exceed the work area, the largest
// scale at which they do not, but never below 1: at 1 the window is the size the app asked for,
// as anywhere else.
double ofWindowScale(double desktopScale, const std::string& source, int width, int height,
                     int workWidth, int workHeight);
