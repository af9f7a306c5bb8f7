#pragma once

// Pictures of the chain program's window at a scale, where it is drawn in device pixels.

#include <optional>
#include <string>

#include "harness.h"

namespace e2e {

// A picture at a scale averaged back into the window's units: each unit's pixel the mean of
// the device pixels it covers, weighed by how much of each it covers. The chain's checks,
// made for units, can judge it then.
Image inUnits(const Image& image, double scale);

// A disc as a picture shows it, in device pixels: its centre, from the edges of its pixels, and
// how many pixels wide it is.
struct Disc {
    double x = 0, y = 0, width = 0;
    double left() const { return x - width / 2; }
    double right() const { return x + width / 2; } // one past its last pixel
};
struct Discs {
    Disc lead, trail;
};

// The chain's two discs in a picture of it hanging below the pointer, the lead one above: a
// pixel is a disc's once it is darker than halfway from the grey to black, the line over a disc
// inside it. Each disc is as wide as its half of the dark pixels at their widest, the lead's
// top and the trail's bottom that far from their centres. None if nothing is dark.
std::optional<Discs> findDiscs(const Image& image);

// An empty string if a picture at that scale of the chain at rest below (p, q) is drawn in
// device pixels: as many as the scale gives the 200x200 window; the lead disc 40 units across
// in them, its edges going from background to disc within one, not in a ramp as a picture
// scaled up smoothly would have; and the line one unit wide, as many device pixels as the
// scale by the sum of its anti-aliased coverage. Otherwise what is blurred, coarse or off.
std::string deviceMismatch(const Image& image, int p, int q, double scale);

} // namespace e2e
