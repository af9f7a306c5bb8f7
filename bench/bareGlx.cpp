// The same scene as springchain drawn with nothing but Xlib, GLX and the same driver, paced
// the same way: what is left over when the toolkit is taken away. Escape ends it.

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <poll.h>

namespace {

using clock_type = std::chrono::steady_clock;

struct Body {
    float vx = 0, vy = 0, x = 0, y = 100;

    void step(float targetX, float targetY) {
        const float stiffness = 0.2f, damping = 0.7f, mass = 2.0f, gravity = 6.0f;
        vx = (vx + (targetX - x) * stiffness / mass) * damping;
        x += vx;
        vy = (vy + ((targetY - y) * stiffness + gravity) / mass) * damping;
        y += vy;
    }
};

struct Vertex {
    float x, y;
};

Vertex unitCircle[50];
Vertex scratch[50];

void drawBody(const Body& body, float anchorX, float anchorY) {
    for (int i = 0; i < 50; ++i)
        scratch[i] = {body.x + unitCircle[i].x * 20, body.y + unitCircle[i].y * 20};
    glColor4ub(0, 0, 0, 255);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), scratch);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 50);
    const Vertex line[2] = {{body.x, body.y}, {anchorX, anchorY}};
    glColor4ub(255, 255, 255, 255);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), line);
    glDrawArrays(GL_LINES, 0, 2);
}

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

    for (int i = 0; i < 50; ++i) {
        const float angle = 2 * static_cast<float>(M_PI) * static_cast<float>(i) / 50;
        unitCircle[i] = {std::cos(angle), std::sin(angle)};
    }
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);

    Body lead, trail;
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
        const auto now = clock_type::now();
        if (now < deadline) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
            const timespec timeout{static_cast<time_t>(ns / 1000000000),
                                   static_cast<long>(ns % 1000000000)};
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            ppoll(&connection, 1, &timeout, nullptr);
            continue;
        }

        glViewport(0, 0, 200, 200);
        glClearColor(0.8f, 0.8f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 200, 200, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        lead.step(static_cast<float>(targetX), static_cast<float>(targetY));
        drawBody(lead, static_cast<float>(targetX), static_cast<float>(targetY));
        trail.step(lead.x, lead.y);
        drawBody(trail, lead.x, lead.y);
        glXSwapBuffers(display, window);

        // Absolute deadlines, restarted after an overrun, as the toolkit does.
        deadline += period;
        if (clock_type::now() >= deadline)
            deadline = clock_type::now() + period;
    }
}
