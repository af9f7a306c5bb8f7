/*
 * Settles the scale a window draws at. A desktop scale outside the range is reported and replaced
 * by 1, one that fits is kept, and one too large is lowered until both sides fit. The fit test
 * rounds through ofScaledPixels, so it judges the same pixel counts that callers get.
 */
#include "windowScale.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "fault.h"

namespace {

// Once for each source, however often it is read: a live setting is read again at each change.
void ignore(double scale, const std::string& source) {
    static std::set<std::string> said;
    if (!said.insert(source).second)
        return;
    if (std::isnan(scale))
        ofSay("ignored the desktop's scale (%s): not a number; drawing at scale 1", source.c_str());
    else
        ofSay("ignored the desktop's scale %g (%s): a scale is from %g to %g; drawing at scale 1",
              scale, source.c_str(), ofSmallestScale, ofLargestScale);
}

// A work length of zero or less is unknown and limits nothing.
bool fits(int units, double scale, int work) {
    return work <= 0 || ofScaledPixels(units, static_cast<float>(scale)) <= work;
}

} // namespace

int ofScaledPixels(int units, float scale) {
    return static_cast<int>(std::lround(units * scale));
}

double ofWindowScale(double scale, const std::string& source, int width, int height, int workWidth,
                     int workHeight) {
    // Written as a negated range so that NaN, which fails both comparisons, is caught too.
    if (!(scale >= ofSmallestScale && scale <= ofLargestScale)) {
        ignore(scale, source);
        return 1;
    }
    if (scale <= 1 || (fits(width, scale, workWidth) && fits(height, scale, workHeight)))
        return scale;
    double fitted = scale;
    // 1000 units at scale 2 on 1500 pixels come down to 1.5.
    if (workWidth > 0 && width > 0)
        fitted = std::min(fitted, static_cast<double>(workWidth) / width);
    if (workHeight > 0 && height > 0)
        fitted = std::min(fitted, static_cast<double>(workHeight) / height);
    // The renderer's rounding may still put it a pixel over.
    while (fitted > 1 && !(fits(width, fitted, workWidth) && fits(height, fitted, workHeight)))
        fitted = std::nextafter(static_cast<float>(fitted), 0.f);
    return std::max(fitted, 1.0);
}
