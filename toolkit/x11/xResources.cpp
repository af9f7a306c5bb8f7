/*
 * Walks the resource text a line at a time, as views into the caller's string, and turns the value
 * of Xft.dpi into a scale.
 */
#include "xResources.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

XDesktopScale ofScaleOfXResources(std::string_view resources) {
    XDesktopScale scale;
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        // A last line without a newline takes all that is left, so the loop ends.
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi")
            continue;
        // As in xrdb's database, the last line for a name is the one that holds.
        const std::string value(trimmed(line.substr(colon + 1)));
        char* rest = nullptr;
        // rest stops at the first character not used: "96dpi" leaves "dpi" and is no number, while
        // "144" gives 144 / 96 = 1.5.
        const double dpi = std::strtod(value.c_str(), &rest);
        const bool number = !value.empty() && *rest == '\0';
        scale = {number ? dpi / 96 : std::nan(""), "Xft.dpi " + value};
    }
    return scale;
}
