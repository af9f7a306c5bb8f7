#include "win32Wgl.h"

#include <windows.h>

#include <GL/gl.h>
#include <cstdint>

#include "fault.h"
#include "glRenderer.h"
#include "rasteriserThreads.h"

namespace {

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

} // namespace

void win32Fail(const char* message) {
    ofFail("%s (error %lu)", message, GetLastError());
}

// The threads' setting is made before the first pixel-format call, which loads the driver:
// Mesa's driver for Windows reads it when it makes its screen. Under Wine it does not reach the
// host's driver, which reads the environment Wine was started with.
void win32MakeContext(HDC dc) {
    const ofRasteriserThreads threads;
    PIXELFORMATDESCRIPTOR chosen{};
    const int format = dc ? choosePixelFormat(dc, chosen) : 0;
    if (!format)
        ofFail("no OpenGL pixel format with double buffering, RGBA, alpha and depth");
    if (!SetPixelFormat(dc, format, &chosen))
        win32Fail("cannot set the window's OpenGL pixel format");
    const HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context))
        win32Fail("no OpenGL context could be made current on the window");
}

// Only an entry point the driver advertises is called, and what it answers changes nothing:
// frames keep to their rate either way.
void win32SetSwapInterval(HDC dc, bool on) {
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
