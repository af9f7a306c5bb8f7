#include "win32Window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

#include "fault.h"
#include "input.h"
#include "win32Dpi.h"
#include "win32Process.h"
#include "win32Time.h"
#include "win32Visibility.h"
#include "win32Wgl.h"
#include "window.h"
#include "windowScale.h"

// The key and button tables are kept in plain numbers; these are the SDK's.
static_assert(win32::vkClear == VK_CLEAR && win32::vkShift == VK_SHIFT &&
              win32::vkControl == VK_CONTROL && win32::vkMenu == VK_MENU);
static_assert(win32::vkPrior == VK_PRIOR && win32::vkNext == VK_NEXT && win32::vkEnd == VK_END &&
              win32::vkHome == VK_HOME && win32::vkInsert == VK_INSERT &&
              win32::vkDelete == VK_DELETE);
static_assert(win32::vkLeft == VK_LEFT && win32::vkUp == VK_UP && win32::vkRight == VK_RIGHT &&
              win32::vkDown == VK_DOWN);
static_assert(win32::vkF1 == VK_F1 && win32::vkF12 == VK_F12 && win32::vkNumLock == VK_NUMLOCK);
static_assert(win32::vkLShift == VK_LSHIFT && win32::vkRShift == VK_RSHIFT &&
              win32::vkLControl == VK_LCONTROL && win32::vkRControl == VK_RCONTROL &&
              win32::vkLMenu == VK_LMENU && win32::vkRMenu == VK_RMENU);
static_assert(win32::wmLButtonDown == WM_LBUTTONDOWN && win32::wmLButtonUp == WM_LBUTTONUP &&
              win32::wmRButtonDown == WM_RBUTTONDOWN && win32::wmRButtonUp == WM_RBUTTONUP &&
              win32::wmMButtonDown == WM_MBUTTONDOWN && win32::wmMButtonUp == WM_MBUTTONUP &&
              win32::wmXButtonDown == WM_XBUTTONDOWN && win32::wmXButtonUp == WM_XBUTTONUP);
static_assert(win32::xButton1 == XBUTTON1 && win32::xButton2 == XBUTTON2 &&
              win32::wheelDelta == WHEEL_DELTA);

namespace {

// The window procedure carries no pointer to the window object; there is only one.
ofAppWin32Window* instance = nullptr;

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (instance && instance->handle(hwnd, message, wParam, lParam))
        return message == WM_XBUTTONDOWN || message == WM_XBUTTONUP ||
                       message == WM_GETDPISCALEDSIZE
                   ? TRUE
                   : 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

constexpr WPARAM anyButton = MK_LBUTTON | MK_MBUTTON | MK_RBUTTON | MK_XBUTTON1 | MK_XBUTTON2;
// Motion with one of these held is a drag. Not with an extra button alone: X's pointer state
// has no bit for its buttons beyond the fifth, so on Linux that motion is plain motion.
constexpr WPARAM dragButton = MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;

// A key by its scan code and extended flag, which WM_CHAR carries too.
unsigned keyIndex(LPARAM lParam) {
    return (static_cast<unsigned>(lParam) >> 16) & 0x1ff;
}

} // namespace

void ofAppWin32Window::setupOpenGL(int w, int h, int screenMode) {
    // Press lines end in "\n" alone, to a console, a pipe or a file.
    _setmode(_fileno(stdout), _O_BINARY);

    win32BecomeDpiAware();

    instance = this;
    const HINSTANCE module = GetModuleHandleW(nullptr);
    const wchar_t className[] = L"ofAppWin32Window";
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC; // the GL context keeps the same device context for good
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = module;
    // The program's own icon, resource 1, as Explorer shows it, at the sizes the title bar, the
    // task bar and Alt+Tab take from it; Windows' default without one. At the system's sizes,
    // but for a DPI beyond any scale: Wine hands a 3200-pixel icon to X in one request, which X
    // refuses, and Wine ends the program.
    const auto iconSide = [](int metric, int side) {
        const int scaled = GetSystemMetrics(metric);
        return scaled > 0 && scaled <= side * ofLargestScale ? scaled : side;
    };
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                      iconSide(SM_CXICON, 32), iconSide(SM_CYICON, 32), LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        iconSide(SM_CXSMICON, 16),
                                                        iconSide(SM_CYSMICON, 16), LR_SHARED));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass))
        win32Fail("cannot register the window class");

    // Full screen and game mode both cover the primary monitor with a borderless window; the
    // display's mode is left as it is.
    fullScreen = screenMode != OF_WINDOW;
    const DWORD style = fullScreen ? WS_POPUP : WS_OVERLAPPEDWINDOW;
    const int x = fullScreen ? 0 : CW_USEDEFAULT;
    const int y = fullScreen ? 0 : CW_USEDEFAULT;
    const HWND created =
        CreateWindowExW(0, className, L"", style, x, y, w, h, nullptr, nullptr, module, nullptr);
    if (!created)
        win32Fail("cannot create a window");
    // Given to the window too, where WM_GETICON finds them: a class's icons are only a default.
    SendMessageW(created, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(windowClass.hIcon));
    SendMessageW(created, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowClass.hIconSm));
    // Sized once Windows has said at which DPI it shows the window, before it is ours to
    // handle: the app hears of no resize before its setup.
    dpi = win32DpiOf(created);
    scale = scaleAt(created, dpi, {w, h});
    gl.setPixelScale(scale);
    const Win32Size outer =
        fullScreen ? Win32Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}
                   : win32WindowSize({w, h}, scale, win32FrameAt(created, dpi));
    SetWindowPos(created, nullptr, 0, 0, outer.width, outer.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window = created;
    dc = GetDC(window);

    win32MakeContext(dc);

    timer.open();
    RECT client;
    GetClientRect(window, &client);
    const Win32Size units = win32UnitsOf({client.right, client.bottom}, scale);
    ofStoreWindowSize(units.width, units.height);
}

// Created without WS_VISIBLE, so that nothing is shown before the size the app asks for.
void ofAppWin32Window::showWindow() {
    if (IsWindowVisible(window))
        return;
    ShowWindow(window, SW_SHOW);
    // Windows, though not Wine, follows a window that appears under a still cursor with a
    // WM_MOUSEMOVE there.
    RECT client;
    GetClientRect(window, &client);
    POINT cursor;
    if (GetCursorPos(&cursor) && ScreenToClient(window, &cursor) && PtInRect(&client, cursor))
        ofNotifyPointerEntered(ofUnitsOf(cursor.x, scale), ofUnitsOf(cursor.y, scale));
}

// The DPI's scale, kept to the rule every platform keeps: the whole window, frame and all, fits
// the work area of the monitor it is on; full screen keeps the monitor's pixels, which bound it.
float ofAppWin32Window::scaleAt(HWND__* hwnd, unsigned atDpi, Win32Size units) const {
    // 0 is a DPI Windows could not tell, not one it was set to.
    const unsigned shown = atDpi ? atDpi : win32::defaultDpi;
    char source[32];
    std::snprintf(source, sizeof source, "%u DPI", shown);
    Win32Size work{0, 0};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!fullScreen &&
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const Win32Size frame = win32FrameAt(hwnd, shown);
        work = {monitor.rcWork.right - monitor.rcWork.left - frame.width,
                monitor.rcWork.bottom - monitor.rcWork.top - frame.height};
    }
    return static_cast<float>(ofWindowScale(win32ScaleOf(shown), source, units.width, units.height,
                                            work.width, work.height));
}

bool ofAppWin32Window::handle(HWND__* hwnd, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    // Windows keeps a titled window wide enough for its title bar's buttons, drawn at the
    // window's DPI. Where the window draws at a lower scale than its DPI's, that would be wider
    // than the size the app asked for: only the frame is kept. Asked as setup sizes the window.
    if (message == WM_GETMINMAXINFO && !fullScreen && scale < win32ScaleOf(dpi)) {
        const Win32Size frame = win32FrameAt(hwnd, dpi);
        POINT& least = reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize;
        least.x = std::min<LONG>(least.x, frame.width + 1);
        least.y = std::min<LONG>(least.y, frame.height + 1);
        return true;
    }
    // Messages sent while CreateWindowExW runs come before the window is ours to handle.
    if (hwnd != window)
        return false;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        pointer(message, wParam, lParam);
        return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
        key(wParam, lParam, message == WM_KEYDOWN);
        return true;
    // Also to the default handling, which makes Alt+F4 a close request.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        key(wParam, lParam, message == WM_SYSKEYDOWN);
        return false;
    // With Alt held characters come as WM_SYSCHAR; on Linux they are plain characters.
    case WM_CHAR:
    case WM_SYSCHAR: {
        HeldKey& held = heldKeys[keyIndex(lParam)];
        if (held.fromKeyDown)
            return true; // delivered already, as the key's own code
        if (const int code = win32KeyForChar(static_cast<unsigned>(wParam))) {
            held = {code, false};
            ofNotifyKeyPressed(code);
        }
        return true;
    }
    // Alt or F10 alone would enter menu mode, whose modal loop stops the frames.
    case WM_SYSCOMMAND:
        return (wParam & 0xfff0) == SC_KEYMENU;
    case WM_CLOSE:
        ofNotifyWindowClosed();
        return true;
    // The session is ending, and the process with it once this returns.
    case WM_ENDSESSION:
        if (wParam)
            ofEndAtOnce();
        return true;
    case WM_SIZE:
        // Minimised, the window is hidden, not resized.
        if (wParam == SIZE_MINIMIZED || rescaling)
            return true;
        resized(win32UnitsOf({LOWORD(lParam), HIWORD(lParam)}, scale));
        return true;
    // Only asked under per-monitor v2: the client area keeps its size in units exactly, where
    // Windows would scale the whole window, frame and all.
    case WM_GETDPISCALEDSIZE: {
        if (fullScreen)
            return false;
        const auto newDpi = static_cast<unsigned>(wParam);
        const Win32Size units{ofGetWidth(), ofGetHeight()};
        const Win32Size outer =
            win32WindowSize(units, scaleAt(window, newDpi, units), win32FrameAt(window, newDpi));
        SIZE& size = *reinterpret_cast<SIZE*>(lParam);
        size.cx = outer.width;
        size.cy = outer.height;
        return true;
    }
    case WM_DPICHANGED: {
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        dpiChanged(LOWORD(wParam),
                   {suggested.right - suggested.left, suggested.bottom - suggested.top},
                   suggested.left, suggested.top);
        return true;
    }
    // Frames are drawn by the toolkit's loop, not on demand.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return true;
    }
    default:
        return false;
    }
}

// The window moved to a monitor of another DPI, or its monitor's changed: drawn at the new
// scale in the rect Windows suggests, or over the whole monitor in full screen.
void ofAppWin32Window::dpiChanged(unsigned newDpi, Win32Size suggested, int x, int y) {
    if (fullScreen) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
        x = monitor.rcMonitor.left;
        y = monitor.rcMonitor.top;
        suggested = {monitor.rcMonitor.right - x, monitor.rcMonitor.bottom - y};
    }
    const Win32Size frame = win32FrameAt(window, newDpi);
    Win32Rescale rescale = win32Rescaled(suggested, newDpi, frame);
    // Where the rule takes another scale than the DPI's, the window keeps its size in units at
    // that scale, in place of the rect Windows suggests for the DPI's.
    const float kept = scaleAt(window, newDpi, rescale.units);
    if (kept != rescale.scale) {
        rescale = {kept, fullScreen ? win32UnitsOf({suggested.width - frame.width,
                                                    suggested.height - frame.height},
                                                   kept)
                                    : Win32Size{ofGetWidth(), ofGetHeight()}};
        if (!fullScreen)
            suggested = win32WindowSize(rescale.units, kept, frame);
    }
    dpi = newDpi;
    scale = rescale.scale;
    gl.setPixelScale(scale);
    rescaling = true;
    SetWindowPos(window, nullptr, x, y, suggested.width, suggested.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    rescaling = false;
    resized(rescale.units);
}

void ofAppWin32Window::resized(Win32Size units) {
    if (polling) {
        ofNotifyWindowResized(units.width, units.height);
    } else {
        ofStoreWindowSize(units.width, units.height);
        resizePending = true;
    }
}

void ofAppWin32Window::pointer(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    const int x = ofUnitsOf(GET_X_LPARAM(lParam), scale);
    const int y = ofUnitsOf(GET_Y_LPARAM(lParam), scale);
    if (message == WM_MOUSEMOVE) {
        if (wParam & dragButton)
            ofNotifyMouseDragged(x, y);
        else
            ofNotifyMouseMoved(x, y);
        return;
    }
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
        const bool horizontal = message == WM_MOUSEHWHEEL;
        // Where the pointer was when the message was posted, in screen coordinates: the
        // message's own position is in screen coordinates too on Windows, but Wine gives the
        // tilt wheel's in client ones.
        const DWORD position = GetMessagePos();
        POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
        ScreenToClient(window, &at);
        const int notches = (horizontal ? hWheel : wheel).notches(GET_WHEEL_DELTA_WPARAM(wParam));
        ofNotifyWheel(ofUnitsOf(at.x, scale), ofUnitsOf(at.y, scale),
                      win32WheelButton(horizontal, notches), std::abs(notches));
        return;
    }
    const Win32Button button = win32ButtonFor(message, GET_XBUTTON_WPARAM(wParam));
    if (button.button < 0)
        return;
    // Captured while any button is held, so that a drag that leaves the window still gets
    // its release, as under X's implicit grab.
    if (button.down) {
        SetCapture(window);
        ofNotifyMousePressed(x, y, button.button);
    } else {
        if (!(wParam & anyButton))
            ReleaseCapture();
        ofNotifyMouseReleased(x, y, button.button);
    }
}

void ofAppWin32Window::key(std::uintptr_t wParam, std::intptr_t lParam, bool down) {
    const unsigned index = keyIndex(lParam);
    const int code = win32KeyFor(static_cast<unsigned>(wParam), index & 0xff, index & 0x100);
    HeldKey& held = heldKeys[index];
    if (down) {
        if (code) {
            held = {code, true};
            ofNotifyKeyPressed(code);
        }
        return;
    }
    // A character key is released with the character it made.
    const int released = held.code ? held.code : code;
    held = {};
    if (released)
        ofNotifyKeyReleased(released);
}

void ofAppWin32Window::pollEvents() {
    polling = true;
    // What was queued by the time the poll began, and the first message after it: messages are
    // stamped with the tick count they were queued at. Wine makes a message of the motions it
    // reads at each peek, and a mouse that moves faster than it does that (8000 motions a
    // second) would keep the queue from ever emptying, and the frame from ever coming.
    const DWORD began = GetTickCount();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (static_cast<LONG>(message.time - began) > 0)
            break;
    }
    polling = false;
    // Asked each turn: cloaking sends the window no message of its own.
    ofSetWindowVisible(win32CanBeSeen(window));
    if (resizePending) {
        resizePending = false;
        ofNotifyWindowResized(ofGetWidth(), ofGetHeight());
    }
}

// No message wakes it: input, and whatever another thread sends (the session ending among
// them), waits for the next frame's poll, one wake-up a frame however fast the mouse. Windows
// has nothing to flush.
void ofAppWin32Window::sleepUntil(clock::time_point deadline) {
    timer.sleepUntil(deadline, win32EndingRequest());
}

void ofAppWin32Window::waitEvents(clock::time_point deadline) {
    timer.waitForMessages(deadline, win32EndingRequest());
}

void ofAppWin32Window::swapBuffers() {
    SwapBuffers(dc);
}

void ofAppWin32Window::setWindowShape(int w, int h) {
    const float next = scaleAt(window, dpi, {w, h});
    if (next != scale) {
        scale = next;
        gl.setPixelScale(scale);
    }
    const Win32Size outer = win32WindowSize({w, h}, scale, win32FrameAt(window, dpi));
    SetWindowPos(window, nullptr, 0, 0, outer.width, outer.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ofStoreWindowSize(w, h);
}

void ofAppWin32Window::setVerticalSync(bool on) {
    win32SetSwapInterval(dc, on);
}
