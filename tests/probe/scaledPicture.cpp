/*
 * Measures pictures of a chain of two dark discs and a light line, drawn at a scale. Discs are
 * located by scanning rows for dark pixels; the check in device pixels builds on that, then
 * samples the lead disc's edges and the line itself and gathers its complaints in one string.
 * Averaging a picture down to units stands apart from both. Nothing is kept between calls.
 */
#include "scaledPicture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace e2e {

namespace {

// The largest channel, so a pixel is dark only when all three are.
int brightness(Rgb c) {
    return std::max({c.r, c.g, c.b});
}

} // namespace

std::optional<Discs> findDiscs(const Image& image) {
    // Each row's first and last dark pixel.
    std::vector<std::pair<int, int>> runs(image.height, {-1, -1});
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            if (brightness(image.at(x, y)) < 102) {
                runs[y].first = runs[y].first < 0 ? x : runs[y].first;
                runs[y].second = x;
            }
        if (runs[y].first >= 0) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    if (top < 0)
        return std::nullopt;
    const auto widest = [&runs](int from, int to) {
        Disc disc;
        for (int y = from; y <= to; ++y) {
            const auto [first, last] = runs[y];
            if (first >= 0 && last - first + 1 > disc.width) {
                disc.width = last - first + 1;
                disc.x = (first + last + 1) / 2.0;
            }
        }
        return disc;
    };
    // The discs may overlap, so each half is measured by its widest row and its centre worked out
    // from the outer edge: dark rows 10 to 79 split after 44, and widths of 40 put the centres at
    // 30 and 60.
    const int middle = (top + bottom) / 2;
    Discs discs{widest(top, middle), widest(middle + 1, bottom)};
    discs.lead.y = top + discs.lead.width / 2;
    discs.trail.y = bottom + 1 - discs.trail.width / 2;
    return discs;
}

Image inUnits(const Image& image, double scale) {
    if (scale == 1)
        return image;
    Image units;
    units.width = static_cast<int>(std::lround(image.width / scale));
    units.height = static_cast<int>(std::lround(image.height / scale));
    // The share of device pixel d within unit u along one axis.
    const auto overlap = [scale](int u, int d) {
        // At scale 1.5 unit 0 takes all of pixel 0 and half of pixel 1, and unit 1 the other half
        // and all of pixel 2.
        return std::max(0.0, std::min((u + 1) * scale, d + 1.0) - std::max(u * scale, 1.0 * d));
    };
    for (int y = 0; y < units.height; ++y)
        for (int x = 0; x < units.width; ++x) {
            double r = 0, g = 0, b = 0, weights = 0;
            for (int dy = static_cast<int>(y * scale); dy < (y + 1) * scale; ++dy)
                for (int dx = static_cast<int>(x * scale); dx < (x + 1) * scale; ++dx) {
                    const double weight = overlap(x, dx) * overlap(y, dy);
                    // Rounding can give a last unit that reaches past the picture. Skipped pixels
                    // add no weight either, so the mean is not darkened.
                    if (weight <= 0 || !image.contains(dx, dy))
                        continue;
                    const Rgb p = image.at(dx, dy);
                    r += weight * p.r;
                    g += weight * p.g;
                    b += weight * p.b;
                    weights += weight;
                }
            units.pixels.push_back({static_cast<int>(std::lround(r / weights)),
                                    static_cast<int>(std::lround(g / weights)),
                                    static_cast<int>(std::lround(b / weights))});
        }
    return units;
}

std::string deviceMismatch(const Image& image, int p, int q, double scale) {
    const int side = static_cast<int>(std::lround(200 * scale));
    // The pixel reads below are not bounds-checked, so a picture of another size is turned away
    // first.
    if (image.width != side || image.height != side)
        return "the picture is " + std::to_string(image.width) + "x" + std::to_string(image.height);
    const auto device = [scale](double units) {
        return static_cast<int>(std::floor(units * scale));
    };
    std::string problems;
    const int row = device(q + 30); // through the lead disc's centre
    const std::optional<Discs> discs = findDiscs(image);
    const int left = discs ? static_cast<int>(std::lround(discs->lead.left())) : -1;
    const int right = discs ? static_cast<int>(std::lround(discs->lead.right())) - 1 : -1;
    if (std::abs(left - device(p - 20)) > 1 || std::abs(right - (device(p + 20) - 1)) > 1)
        problems += "the lead disc spans x " + std::to_string(left) + ".." + std::to_string(right) +
                    " at its widest; ";
    // Walks from 5 units outside each edge towards the centre until the disc is reached. Levels
    // 204, 120, 0 count one blended pixel and pass; 204, 150, 90, 0 count two and fail.
    for (const int from : {device(p - 25), device(p + 25)}) {
        const int step = from < device(p) ? 1 : -1;
        int between = 0;
        for (int x = from; x != device(p); x += step) {
            const int level = brightness(image.at(x, row));
            if (level < 40)
                break;
            between += level < 190;
        }
        if (between > 1)
            problems += "the disc's edge from x " + std::to_string(from) + " is a ramp of " +
                        std::to_string(between) + " pixels; ";
    }
    // Above the disc the line is drawn over grey, below its top over black.
    for (const int dy : {5, 20}) {
        const int y = device(q + dy);
        const int under = dy < 10 ? 204 : 0;
        double coverage = 0;
        // Each pixel adds its share of the way from what lies under the line to white: over black,
        // levels 255 and 128 add up to about 1.5, right for scale 1.5.
        for (int x = device(p) - 6; x < device(p) + 6; ++x)
            coverage += std::max(0, brightness(image.at(x, y)) - under) / (255.0 - under);
        if (std::abs(coverage - scale) > 0.3)
            problems += "the line is " + std::to_string(coverage) + " pixels wide at device row " +
                        std::to_string(y) + "; ";
    }
    return problems;
}

} // namespace e2e
