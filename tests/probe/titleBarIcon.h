#pragma once

// A window's icon as a title bar shows it, judged against the icon the window gave.

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

// Each picture of an icon by its width, its pixels as ARGB cardinals (0xAARRGGBB).
using Icons = std::map<unsigned long, std::vector<unsigned long>>;

// The pictures in cardinals laid out as _NET_WM_ICON's: width, height, then the pixels, for
// each size in turn.
Icons iconsIn(const std::vector<unsigned long>& cardinals);

// Empty if the picture of a title bar of colour `under` shows one of the icons, scaled to the
// size it takes there, loosely as a smooth scaling leaves it: the pixels unlike `under` from
// column `left` and row `top` on are taken for it. Otherwise what is there instead.
std::string titleBarIconMismatch(const Image& bar, Rgb under, const Icons& icons, int left,
                                 int top);

} // namespace e2e
