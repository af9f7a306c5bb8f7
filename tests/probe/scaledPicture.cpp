#include "scaledPicture.h"

#include <algorithm>
#include <cmath>

namespace e2e {

namespace {

int brightness(Rgb c) {
    return std::max({c.r, c.g, c.b});
}

} // namespace

Image inUnits(const Image& image, double scale) {
    if (scale == 1)
        return image;
    Image units;
    units.width = static_cast<int>(std::lround(image.width / scale));
    units.height = static_cast<int>(std::lround(image.height / scale));
    // The share of device pixel d within unit u along one axis.
    const auto overlap = [scale](int u, int d) {
        return std::max(0.0, std::min((u + 1) * scale, d + 1.0) - std::max(u * scale, 1.0 * d));
    };
    for (int y = 0; y < units.height; ++y)
        for (int x = 0; x < units.width; ++x) {
            double r = 0, g = 0, b = 0, weights = 0;
            for (int dy = static_cast<int>(y * scale); dy < (y + 1) * scale; ++dy)
                for (int dx = static_cast<int>(x * scale); dx < (x + 1) * scale; ++dx) {
                    const double weight = overlap(x, dx) * overlap(y, dy);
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
    if (image.width != side || image.height != side)
        return "the picture is " + std::to_string(image.width) + "x" + std::to_string(image.height);
    const auto device = [scale](double units) {
        return static_cast<int>(std::floor(units * scale));
    };
    std::string problems;
    const int row = device(q + 30); // through the lead disc's centre
    int left = -1, right = -1;
    for (int x = 0; x < side; ++x)
        if (brightness(image.at(x, row)) < 40) {
            left = left < 0 ? x : left;
            right = x;
        }
    if (std::abs(left - device(p - 20)) > 1 || std::abs(right - (device(p + 20) - 1)) > 1)
        problems += "the lead disc spans x " + std::to_string(left) + ".." + std::to_string(right) +
                    " of device row " + std::to_string(row) + "; ";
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
        for (int x = device(p) - 6; x < device(p) + 6; ++x)
            coverage += std::max(0, brightness(image.at(x, y)) - under) / (255.0 - under);
        if (std::abs(coverage - scale) > 0.3)
            problems += "the line is " + std::to_string(coverage) + " pixels wide at device row " +
                        std::to_string(y) + "; ";
    }
    return problems;
}

} // namespace e2e
