#pragma once

#include "win32Scale.h"

struct HWND__;

// The display's scale on Windows, from the system. Functions Windows 7 and 8 lack are looked up
// as the program runs, so that it still starts there.

// Draws in device pixels at every scale, rather than have Windows stretch a bitmap drawn at
// 96 DPI: per-monitor v2 where Windows has it (10 1703 on), then per-monitor v1, then
// system-aware. The manifest asks the same; this is for where it was not read.
void win32BecomeDpiAware();

// The DPI the window is shown at: its monitor's where Windows has one per monitor, else the
// system's.
unsigned win32DpiOf(HWND__* window);

// What the window's frame, for its styles, adds to its client area at a DPI, in device pixels.
Win32Size win32FrameAt(HWND__* window, unsigned dpi);
