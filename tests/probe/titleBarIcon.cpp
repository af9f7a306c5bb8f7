#include "titleBarIcon.h"

#include <algorithm>
#include <cstdlib>

namespace e2e {

namespace {

// The icon of `size` pixels that covers `side` pixels, scaled down to them by the area each
// takes and laid over the background.
std::vector<Rgb> iconOver(const std::vector<unsigned long>& icon, int size, int side, Rgb under) {
    std::vector<Rgb> out;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum[4] = {};
            int n = 0;
            for (int sy = y * size / side; sy < (y + 1) * size / side; ++sy)
                for (int sx = x * size / side; sx < (x + 1) * size / side; ++sx, ++n) {
                    const unsigned long p = icon[static_cast<size_t>(sy * size + sx)];
                    const double alpha = (p >> 24 & 0xff) / 255.0;
                    sum[0] += alpha * (p >> 16 & 0xff);
                    sum[1] += alpha * (p >> 8 & 0xff);
                    sum[2] += alpha * (p & 0xff);
                    sum[3] += alpha;
                }
            const double alpha = sum[3] / n;
            out.push_back({static_cast<int>(sum[0] / n + (1 - alpha) * under.r),
                           static_cast<int>(sum[1] / n + (1 - alpha) * under.g),
                           static_cast<int>(sum[2] / n + (1 - alpha) * under.b)});
        }
    return out;
}

int distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

} // namespace

Icons iconsIn(const std::vector<unsigned long>& cardinals) {
    Icons icons;
    const size_t count = cardinals.size();
    for (size_t at = 0; at + 2 <= count;) {
        const size_t width = cardinals[at], height = cardinals[at + 1];
        if (at + 2 + width * height > count)
            break;
        const auto first = cardinals.begin() + static_cast<std::ptrdiff_t>(at + 2);
        icons[width].assign(first, first + static_cast<std::ptrdiff_t>(width * height));
        at += 2 + width * height;
    }
    return icons;
}

std::string titleBarIconMismatch(const Image& bar, Rgb under, const Icons& icons, int left,
                                 int top) {
    if (icons.empty())
        return "no icon to compare with";
    int first = bar.width, last = -1, upper = bar.height, lower = -1;
    for (int py = top; py < bar.height; ++py)
        for (int px = left; px < bar.width; ++px)
            if (distance(bar.at(px, py), under) > 24) {
                first = std::min(first, px), last = std::max(last, px);
                upper = std::min(upper, py), lower = std::max(lower, py);
            }
    const int side = std::max(last - first, lower - upper) + 1;
    if (last < 0 || side < 12)
        return "no icon in the title bar";
    // Its faint edge may fall below the threshold: drawn at a size a little larger, from a
    // little further up and left.
    double mean = 1e9;
    for (int drawn = side; drawn <= side + 4; ++drawn) {
        const auto best = icons.lower_bound(static_cast<unsigned long>(drawn));
        const auto& [size, pixels] = best == icons.end() ? *icons.rbegin() : *best;
        const std::vector<Rgb> expected = iconOver(pixels, static_cast<int>(size), drawn, under);
        for (int dy = side - drawn; dy <= 0; ++dy)
            for (int dx = side - drawn; dx <= 0; ++dx) {
                long total = 0;
                for (int py = 0; py < drawn; ++py)
                    for (int px = 0; px < drawn; ++px) {
                        const int bx = first + dx + px, by = upper + dy + py;
                        total += bar.contains(bx, by)
                                     ? distance(bar.at(bx, by),
                                                expected[static_cast<size_t>(py * drawn + px)])
                                     : 765;
                    }
                mean = std::min(mean, static_cast<double>(total) / (drawn * drawn));
            }
    }
    // Loosely: the title bar scales the icon smoothly to the size it takes. Another icon (X's
    // own, say, or the Wayland logo) or none is far further off.
    if (mean <= 30)
        return "";
    return "the title bar's icon of " + std::to_string(side) +
           " pixels differs from the program's by " + std::to_string(mean) + " on average";
}

} // namespace e2e
