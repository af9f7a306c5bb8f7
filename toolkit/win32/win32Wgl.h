#pragma once

struct HDC__;

// OpenGL on a window's device context through WGL.

// A pixel format with double buffering, RGBA, alpha and depth, and a context made current with
// it, or the program ends saying which step failed.
void win32MakeContext(HDC__* dc);

// Swap control, where the driver advertises it.
void win32SetSwapInterval(HDC__* dc, bool on);

// Says the message with the system's last error, "(error N)", and ends the program.
[[noreturn]] void win32Fail(const char* message);
