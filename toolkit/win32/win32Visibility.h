#pragma once

struct HWND__;

// Whether anyone can see the window: not while it is minimised, nor while the desktop window
// manager has cloaked it, as it does on another virtual desktop (where the system has DWM).
bool win32CanBeSeen(HWND__* window);
