// A toolkit program for faults the chain program cannot be made to meet on its own.
//
//   faultProgram swap none|ext|mesa|sgi
//     The screen offers no swap control, or only the one named, whose entry point then fails
//     with an X error and an error status. Turns on vertical sync, times 50 frames at 50 per
//     second, prints "calls N seconds S" and ends.
//   faultProgram exit-draws
//     Draws until the display goes away; its exit callback then reshapes, turns on vertical
//     sync and draws, all of which must stay away from X and GL. Prints how many drawing
//     calls reached GL meanwhile: "[exit] GL calls N".
//   faultProgram destroyed-in-swap
//     At its tenth swap, destroys its own window from a second connection and then has the
//     swap wait for the server's reply, so that the refusal always arrives inside Xlib's wait
//     for a reply. Its exit callback prints "[exit]".

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include "toolkit.h"

namespace {

const char* offered = nullptr; // the swap control extension to offer, if any
int swapIntervalCalls = 0;
int glCalls = 0;
bool destroyInSwap = false;
int swaps = 0;

// What a failing driver does: an X error in reply to the request, and an error status.
int failSwapInterval() {
    ++swapIntervalCalls;
    Display* const display = glXGetCurrentDisplay();
    XUnmapWindow(display, None); // BadWindow
    XFlush(display);
    return GLX_BAD_CONTEXT;
}
void failEXT(Display*, GLXDrawable, int) {
    failSwapInterval();
}
int failMESA(unsigned) {
    return failSwapInterval();
}
int failSGI(int) {
    return failSwapInterval();
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using ProcAddress = void (*(*)(const GLubyte*))();

void (*swapIntervalProc(const GLubyte* name))() {
    const auto is = [&](const char* which) {
        return std::strcmp(reinterpret_cast<const char*>(name), which) == 0;
    };
    if (is("glXSwapIntervalEXT"))
        return reinterpret_cast<void (*)()>(failEXT);
    if (is("glXSwapIntervalMESA"))
        return reinterpret_cast<void (*)()>(failMESA);
    if (is("glXSwapIntervalSGI"))
        return reinterpret_cast<void (*)()>(failSGI);
    return nullptr;
}

class SwapApp : public ofBaseApp {
  public:
    void setup() override {
        ofSetFrameRate(50);
        ofSetVerticalSync(true);
    }
    void draw() override {
        const auto now = std::chrono::steady_clock::now();
        if (ofGetFrameNum() == 1)
            first = now;
        if (ofGetFrameNum() == 51) {
            std::printf("calls %d seconds %.3f\n", swapIntervalCalls,
                        std::chrono::duration<double>(now - first).count());
            // Out before exit handling, which the sanitizer build's leak check can still fail.
            std::fflush(stdout);
            ofExit();
        }
        ofEllipse(100, 100, 40, 40);
    }

  private:
    std::chrono::steady_clock::time_point first;
};

class ExitDrawsApp : public ofBaseApp {
  public:
    void setup() override { ofSetFrameRate(50); }
    void draw() override { ofEllipse(100, 100, 40, 40); }
    void exit() override {
        const int before = glCalls;
        ofSetWindowShape(300, 300);
        ofSetVerticalSync(true);
        ofBackground(10, 20, 30);
        ofEllipse(100, 100, 40, 40);
        ofLine(0, 0, 200, 200);
        std::printf("[exit] GL calls %d\n", glCalls - before);
        std::fflush(stdout);
    }
};

class DestroyedApp : public ofBaseApp {
  public:
    void setup() override { ofSetFrameRate(50); }
    void draw() override { ofEllipse(100, 100, 40, 40); }
    void exit() override {
        std::puts("[exit]");
        std::fflush(stdout);
    }
};

// Another client destroys the window, as a window manager or xkill would.
void destroyFromAnotherClient(GLXDrawable window) {
    Display* const other = XOpenDisplay(nullptr);
    if (!other)
        return;
    XDestroyWindow(other, window);
    XSync(other, False);
    XCloseDisplay(other);
}

} // namespace

// The screen's extensions and the entry points, as the toolkit finds them: these take the
// place of the GLX library's for the whole process.
extern "C" const char* glXQueryExtensionsString(Display* display, int screen) {
    static std::string list;
    list.clear();
    const char* real =
        next<const char* (*)(Display*, int)>("glXQueryExtensionsString")(display, screen);
    if (!offered)
        return real;
    const std::string all = real ? real : "";
    for (size_t start = 0, end; start < all.size(); start = end + 1) {
        end = all.find(' ', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string name = all.substr(start, end - start);
        if (!name.empty() && name.find("_swap_control") == std::string::npos)
            list += name + " ";
    }
    list += offered;
    return list.c_str();
}

extern "C" void (*glXGetProcAddress(const GLubyte* name))() {
    if (offered)
        if (const auto proc = swapIntervalProc(name))
            return proc;
    return next<ProcAddress>("glXGetProcAddress")(name);
}

extern "C" void (*glXGetProcAddressARB(const GLubyte* name))() {
    if (offered)
        if (const auto proc = swapIntervalProc(name))
            return proc;
    return next<ProcAddress>("glXGetProcAddressARB")(name);
}

// Drawing and presenting, counted on their way to GL.
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++glCalls;
    next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays")(mode, first, count);
}

extern "C" void glClear(GLbitfield mask) {
    ++glCalls;
    next<void (*)(GLbitfield)>("glClear")(mask);
}

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    ++glCalls;
    const bool destroyed = destroyInSwap && ++swaps == 10;
    if (destroyed)
        destroyFromAnotherClient(drawable);
    next<void (*)(Display*, GLXDrawable)>("glXSwapBuffers")(display, drawable);
    // A driver whose swap does not wait for the server itself would let the refusal come
    // later, through the event pump.
    if (destroyed)
        XSync(display, False);
}

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string which = argc > 2 ? argv[2] : "";
    if (mode == "swap" &&
        (which == "none" || which == "ext" || which == "mesa" || which == "sgi")) {
        offered = which == "none"   ? ""
                  : which == "ext"  ? "GLX_EXT_swap_control"
                  : which == "mesa" ? "GLX_MESA_swap_control"
                                    : "GLX_SGI_swap_control";
        ofAppGlutWindow window;
        ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
        ofRunApp(new SwapApp());
    }
    if (mode == "exit-draws") {
        ofAppGlutWindow window;
        ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
        ofRunApp(new ExitDrawsApp());
    }
    if (mode == "destroyed-in-swap") {
        destroyInSwap = true;
        ofAppGlutWindow window;
        ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
        ofRunApp(new DestroyedApp());
    }
    std::fputs("usage: faultProgram swap none|ext|mesa|sgi | faultProgram exit-draws | "
               "faultProgram destroyed-in-swap\n",
               stderr);
    return 2;
}
