#pragma once

#include <cstddef>
#include <cstdint>

// The program's icon as an X window's _NET_WM_ICON holds it, made from data/icons at build
// time: for each size, its width, height and 0xAARRGGBB pixels.
extern const uint32_t ofXIcon[];
extern const size_t ofXIconSize;
