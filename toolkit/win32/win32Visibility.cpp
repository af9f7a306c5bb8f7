#include "win32Visibility.h"

#include <windows.h>

namespace {

// DwmGetWindowAttribute, looked up at run time: dwmapi.dll is not on every system Windows
// programs run on.
using GetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
constexpr DWORD dwmwaCloaked = 14;

GetWindowAttribute dwmGetWindowAttribute() {
    static const auto function = [] {
        const HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        return dwm ? reinterpret_cast<GetWindowAttribute>(
                         reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
                   : nullptr;
    }();
    return function;
}

bool cloaked(HWND window) {
    const GetWindowAttribute get = dwmGetWindowAttribute();
    DWORD value = 0;
    return get && get(window, dwmwaCloaked, &value, sizeof value) == S_OK && value != 0;
}

} // namespace

bool win32CanBeSeen(HWND__* window) {
    return !IsIconic(window) && !cloaked(window);
}
