/*
 * Each newer user32.dll call is looked up by name, and where it is absent or fails, an older call
 * linked directly does the work, so a null pointer here is an ordinary result.
 */
#include "win32Dpi.h"

#include <windows.h>

namespace {

template <class Function> Function fromUser32(const char* name) {
    // No reference is taken on user32.dll: the direct calls below already keep it loaded.
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

} // namespace

void win32BecomeDpiAware() {
    const auto setContext =
        fromUser32<decltype(&SetProcessDpiAwarenessContext)>("SetProcessDpiAwarenessContext");
    if (setContext) {
        if (setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
            setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
            return;
        // Set already: by the manifest, or by Wine 8, which makes every program per-monitor
        // aware.
        if (GetLastError() == ERROR_ACCESS_DENIED)
            return;
    }
    SetProcessDPIAware();
}

unsigned win32DpiOf(HWND__* window) {
    static const auto forWindow = fromUser32<decltype(&GetDpiForWindow)>("GetDpiForWindow");
    // Zero means the call failed, and the device context is asked instead.
    if (forWindow)
        if (const UINT dpi = forWindow(window))
            return dpi;
    const HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    return dpi > 0 ? static_cast<unsigned>(dpi) : win32::defaultDpi;
}

Win32Size win32FrameAt(HWND__* window, unsigned dpi) {
    static const auto adjustForDpi =
        fromUser32<decltype(&AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    // Grown from an empty client area, the edges are the frame itself: left -8 and right 8 give a
    // width of 16.
    RECT frame{0, 0, 0, 0};
    // The older call takes no DPI, so the dpi argument has no effect on its result.
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}
