#pragma once

#include <cstddef>
#include <cstdint>

// The program's icon, made from data/icons at build time, as X's _NET_WM_ICON holds it: for
// each size from 16 to 256 pixels, its width, height and pixels as 0xAARRGGBB, row by row, not
// premultiplied. Both Linux windows give it to the desktop.
extern const uint32_t ofProgramIcon[];
extern const size_t ofProgramIconSize;
