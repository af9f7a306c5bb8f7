// The same scene as springchain drawn with nothing but Xlib, GLX and the same driver, paced
// the same way: what is left over when the toolkit is taken away. Escape ends it.

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdio>
#include <poll.h>

#include "bareScene.h"

namespace {

using clock_type = std::chrono::steady_clock;

} // namespace

int main() {
    Display* const display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("bareGlx: cannot open the X display\n", stderr);
        return 1;
    }
    int attributes[] = {GLX_RGBA,
                        GLX_DOUBLEBUFFER,
                        GLX_RED_SIZE,
                        1,
                        GLX_GREEN_SIZE,
                        1,
                        GLX_BLUE_SIZE,
                        1,
                        GLX_ALPHA_SIZE,
                        1,
                        GLX_DEPTH_SIZE,
                        1,
                        None};
    XVisualInfo* const visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) {
        std::fputs("bareGlx: no double-buffered RGBA visual\n", stderr);
        return 1;
    }
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes windowAttributes{};
    windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    windowAttributes.event_mask = PointerMotionMask | KeyPressMask | StructureNotifyMask;
    const Window window =
        XCreateWindow(display, root, 0, 0, 200, 200, 0, visual->depth, InputOutput, visual->visual,
                      CWColormap | CWEventMask, &windowAttributes);
    XMapWindow(display, window);
    const GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (!context || !glXMakeCurrent(display, window, context)) {
        std::fputs("bareGlx: no OpenGL context\n", stderr);
        return 1;
    }

    BareScene scene;
    int targetX = 0, targetY = 0;
    const auto period = std::chrono::milliseconds(20);
    auto deadline = clock_type::now();
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MotionNotify) {
                targetX = event.xmotion.x;
                targetY = event.xmotion.y;
            } else if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_Escape) {
                return 0;
            }
        }
        // Asleep to the deadline, as the toolkit is while its window can be seen: what the
        // server sends meanwhile is read at the frame.
        const auto now = clock_type::now();
        if (now < deadline) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
            const timespec timeout{static_cast<time_t>(ns / 1000000000),
                                   static_cast<long>(ns % 1000000000)};
            ppoll(nullptr, 0, &timeout, nullptr);
            continue;
        }

        scene.draw(static_cast<float>(targetX), static_cast<float>(targetY));
        glXSwapBuffers(display, window);

        // Absolute deadlines, restarted after an overrun, as the toolkit does.
        deadline += period;
        if (clock_type::now() >= deadline)
            deadline = clock_type::now() + period;
    }
}
