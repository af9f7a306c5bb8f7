#include "win32Window.h"

#include <windows.h>
#include <windowsx.h>

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <optional>

#include "input.h"

// Older SDK headers lack it; Windows 10 1803 and later know it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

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

const char* programName() {
    static char name[MAX_PATH] = "";
    if (!*name) {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
        const char* base = path;
        for (DWORD i = 0; i < length && i < MAX_PATH; ++i)
            if (path[i] == '\\' || path[i] == '/')
                base = path + i + 1;
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(std::strcspn(base, ".")), base);
    }
    return name;
}

[[noreturn]] void fail(const char* message) {
    std::fprintf(stderr, "%s: %s\n", programName(), message);
    std::exit(1);
}

[[noreturn]] void failWithError(const char* message) {
    char full[256];
    std::snprintf(full, sizeof full, "%s (error %lu)", message, GetLastError());
    fail(full);
}

// Asked for only where the timer cannot be high-resolution; given back at exit.
struct TimerPeriod {
    TimerPeriod() { timeBeginPeriod(1); }
    ~TimerPeriod() { timeEndPeriod(1); }
    TimerPeriod(const TimerPeriod&) = delete;
    TimerPeriod& operator=(const TimerPeriod&) = delete;
};
// Static, not the window's: the window object is never destroyed, and this must be given
// back when the process ends.
std::optional<TimerPeriod> timerPeriod;

HANDLE makeTimer() {
    if (const HANDLE timer = CreateWaitableTimerExW(
            nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS))
        return timer;
    // Before Windows 10 1803 the flag is refused, and a plain timer keeps to the system's
    // timer period, 15.6 ms unless asked for finer.
    timerPeriod.emplace();
    return CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

// Some drivers answer an unknown name with a small number instead of null.
template <typename Proc> Proc wglProc(const char* name) {
    const PROC proc = wglGetProcAddress(name);
    const auto value = reinterpret_cast<intptr_t>(proc);
    if (value >= -1 && value <= 3)
        return nullptr;
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(proc));
}

// ChoosePixelFormat's idea of closest may lack alpha or depth (Wine's picks 24-bit colour
// without alpha when asked for 24 and 8), so the formats are looked through here: every one
// that has what the window needs, the driver's own before Windows' software one, then the
// one with the fewest bits to spare.
int choosePixelFormat(HDC deviceContext, PIXELFORMATDESCRIPTOR& chosen) {
    constexpr DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    PIXELFORMATDESCRIPTOR candidate{};
    const int count = DescribePixelFormat(deviceContext, 1, sizeof candidate, nullptr);
    int best = 0;
    long bestCost = 0;
    for (int i = 1; i <= count; ++i) {
        if (!DescribePixelFormat(deviceContext, i, sizeof candidate, &candidate) ||
            (candidate.dwFlags & needed) != needed || candidate.iPixelType != PFD_TYPE_RGBA ||
            candidate.cAlphaBits == 0 || candidate.cDepthBits == 0)
            continue;
        const bool generic = (candidate.dwFlags & PFD_GENERIC_FORMAT) &&
                             !(candidate.dwFlags & PFD_GENERIC_ACCELERATED);
        const long cost = (generic ? 1L << 20 : 0) + (candidate.cDepthBits == 24 ? 0 : 1L << 10) +
                          candidate.cStencilBits + candidate.cAccumBits + candidate.cAuxBuffers;
        if (!best || cost < bestCost) {
            best = i;
            bestCost = cost;
            chosen = candidate;
        }
    }
    return best;
}

// As on Linux: for this scene llvmpipe, Mesa's software rasteriser, would wake a worker
// thread per core every frame. Set before the first pixel-format call, which loads the
// driver: Mesa's driver for Windows reads the variable when it makes its screen. A user's own
// setting, even an empty one, is the user's; other drivers do not read it. Under Wine this
// does not reach the host's driver, which reads the environment Wine was started with.
const wchar_t rasteriserThreads[] = L"LP_NUM_THREADS";

bool setRasteriserThreads() {
    if (GetEnvironmentVariableW(rasteriserThreads, nullptr, 0) != 0 ||
        GetLastError() != ERROR_ENVVAR_NOT_FOUND)
        return false;
    return SetEnvironmentVariableW(rasteriserThreads, L"0") != 0;
}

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
    // Press lines are the same bytes as on Linux, "\n" alone, to a console, a pipe or a file.
    _setmode(_fileno(stdout), _O_BINARY);

    // Sizes are in the screen's pixels, as on Linux, rather than scaled up by Windows on a
    // screen set to a larger text size.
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
        failWithError("cannot register the window class");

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
        failWithError("cannot create a window");
    dc = GetDC(window);

    const bool setThreads = setRasteriserThreads();
    PIXELFORMATDESCRIPTOR chosen{};
    const int format = dc ? choosePixelFormat(dc, chosen) : 0;
    if (!format)
        fail("no OpenGL pixel format with double buffering, RGBA, alpha and depth");
    if (!SetPixelFormat(dc, format, &chosen))
        failWithError("cannot set the window's OpenGL pixel format");
    const HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context))
        failWithError("no OpenGL context could be made current on the window");
    // Read by now: the environment is as the user left it, for programs this one starts.
    if (setThreads)
        SetEnvironmentVariableW(rasteriserThreads, nullptr);

    timer = makeTimer();
    ShowWindow(window, SW_SHOW);
    RECT client;
    GetClientRect(window, &client);
    width = client.right;
    height = client.bottom;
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
        if (wParam) {
            ofExitApp();
            std::fflush(nullptr);
            std::exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
        }
        return true;
    case WM_SIZE:
        // Minimised, the window is hidden, not resized, as on Linux.
        if (wParam == SIZE_MINIMIZED)
            return true;
        width = LOWORD(lParam);
        height = HIWORD(lParam);
        if (polling)
            ofNotifyWindowResized(width, height);
        else
            resizePending = true;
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
        const int button = win32WheelButton(horizontal, notches);
        for (int i = notches < 0 ? -notches : notches; i > 0; --i) {
            ofNotifyMousePressed(at.x, at.y, button);
            ofNotifyMouseReleased(at.x, at.y, button);
        }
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
        ofNotifyWindowResized(width, height);
    }
}

void ofAppWin32Window::waitEvents(clock::time_point deadline) {
    const auto left = deadline - now();
    if (left <= clock::duration::zero())
        return;
    // The deadline is absolute on the loop's clock; the timer gets what remains of it, in its
    // 100 ns units, rounded up so as never to wake early.
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    LARGE_INTEGER due;
    due.QuadPart = -((ns + 99) / 100);
    DWORD timeout = INFINITE;
    DWORD count = 1;
    if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
        // No timer: a coarse wait is still better than none.
        count = 0;
        timeout = static_cast<DWORD>((ns + 999999) / 1000000);
    }
    MsgWaitForMultipleObjectsEx(count, &timer, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

ofAppBaseWindow::clock::time_point ofAppWin32Window::now() const {
    static const long long frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const long long ticks = counter.QuadPart;
    const std::chrono::nanoseconds since(ticks / frequency * 1000000000 +
                                         ticks % frequency * 1000000000 / frequency);
    return clock::time_point(std::chrono::duration_cast<clock::duration>(since));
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
    width = w;
    height = h;
}

void ofAppWin32Window::setVerticalSync(bool on) {
    // Only an entry point the driver advertises is called, and what it answers changes
    // nothing: frames keep to their rate either way.
    using ExtensionsARB = const char*(WINAPI*)(HDC);
    using ExtensionsEXT = const char*(WINAPI*)();
    using SwapInterval = BOOL(WINAPI*)(int);
    const char* extensions = nullptr;
    if (const auto arb = wglProc<ExtensionsARB>("wglGetExtensionsStringARB"))
        extensions = arb(dc);
    else if (const auto ext = wglProc<ExtensionsEXT>("wglGetExtensionsStringEXT"))
        extensions = ext();
    if (!ofHasExtension(extensions, "WGL_EXT_swap_control"))
        return;
    if (const auto set = wglProc<SwapInterval>("wglSwapIntervalEXT"))
        set(on ? 1 : 0);
}
