#include "win32Window.h"

#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

#include "fault.h"
#include "input.h"
#include "win32Time.h"
#include "win32Wgl.h"
#include "window.h"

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
        return message == WM_XBUTTONDOWN || message == WM_XBUTTONUP ? TRUE : 0;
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

    // Sizes are in the screen's pixels rather than scaled up by Windows on a screen set to a
    // larger text size.
    SetProcessDPIAware();

    instance = this;
    const HINSTANCE module = GetModuleHandleW(nullptr);
    const wchar_t className[] = L"ofAppWin32Window";
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC; // the GL context keeps the same device context for good
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = module;
    // The program's own icon, resource 1, as Explorer shows it; Windows' default without one.
    windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass))
        win32Fail("cannot register the window class");

    // Full screen and game mode both cover the primary monitor with a borderless window; the
    // display's mode is left as it is.
    DWORD style = WS_OVERLAPPEDWINDOW;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (screenMode != OF_WINDOW) {
        style = WS_POPUP;
        x = y = 0;
        w = GetSystemMetrics(SM_CXSCREEN);
        h = GetSystemMetrics(SM_CYSCREEN);
    }
    RECT frame{0, 0, w, h};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    window = CreateWindowExW(0, className, L"", style, x, y, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, module, nullptr);
    if (!window)
        win32Fail("cannot create a window");
    dc = GetDC(window);

    win32MakeContext(dc);

    timer.open();
    ShowWindow(window, SW_SHOW);
    RECT client;
    GetClientRect(window, &client);
    ofStoreWindowSize(client.right, client.bottom);
    // Windows, though not Wine, follows a window that appears under a still cursor with a
    // WM_MOUSEMOVE there.
    POINT cursor;
    if (GetCursorPos(&cursor) && ScreenToClient(window, &cursor) && PtInRect(&client, cursor))
        ofNotifyPointerEntered(cursor.x, cursor.y);
}

bool ofAppWin32Window::handle(HWND__* hwnd, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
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
        if (wParam == SIZE_MINIMIZED)
            return true;
        if (polling) {
            ofNotifyWindowResized(LOWORD(lParam), HIWORD(lParam));
        } else {
            ofStoreWindowSize(LOWORD(lParam), HIWORD(lParam));
            resizePending = true;
        }
        return true;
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

void ofAppWin32Window::pointer(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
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
        ofNotifyWheel(at.x, at.y, win32WheelButton(horizontal, notches), std::abs(notches));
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
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    polling = false;
    if (resizePending) {
        resizePending = false;
        ofNotifyWindowResized(ofGetWidth(), ofGetHeight());
    }
}

void ofAppWin32Window::waitEvents(clock::time_point deadline) {
    timer.waitForMessages(deadline);
}

void ofAppWin32Window::swapBuffers() {
    SwapBuffers(dc);
}

void ofAppWin32Window::setWindowShape(int w, int h) {
    RECT frame{0, 0, w, h};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ofStoreWindowSize(w, h);
}

void ofAppWin32Window::setVerticalSync(bool on) {
    win32SetSwapInterval(dc, on);
}
