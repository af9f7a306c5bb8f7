#include "x11Window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>

#include "fault.h"
#include "input.h"
#include "linux/loopThread.h"
#include "process.h"
#include "rasteriserThreads.h"
#include "window.h"
#include "windowScale.h"
#include "x11/mapHold.h"
#include "x11/xErrors.h"
#include "x11/xPing.h"
#include "x11/xProperties.h"
#include "x11/xResources.h"

namespace {

// Device pixels per unit of the desktop's: X gives and takes device pixels, the app units.
// Kept here because freeglut's callbacks, which translate by it, are plain functions.
double scale = 1;

int pixelsOf(int units) {
    return ofScaledPixels(units, static_cast<float>(scale));
}
int unitsOf(int position) {
    return ofUnitsOf(position, scale);
}
// A size in units that covers the window: a part of a unit counts as a whole one, so that the
// view leaves no strip of the window undrawn.
int unitsCovering(int pixels) {
    return static_cast<int>(std::ceil(pixels / scale - 1.0 / 256));
}

void onGlutError(const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    if (std::strncmp(message, "failed to open display", 22) == 0)
        ofFail("cannot open the X display named by DISPLAY (%s)", std::getenv("DISPLAY"));
    ofFail("%s", message);
}

// Xlib calls this when the connection to the server breaks, and ends the process if it
// returns.
int onDisplayLost(Display*) {
    ofLoseDisplay("lost the connection to the X display");
}

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// An X request the server refused, say because another client destroyed the window: said
// in one line, instead of Xlib's report. Xlib may call this while it waits for a reply (a
// swap's, say): it must not call back into the connection, so the loop ends the program once
// the call that met the error has returned. Errors that follow from the first need no line, and
// one about another client's window leaves the request as if it had found nothing.
int onXError(Display* connection, XErrorEvent* event) {
    if (ofFaulted() || ofXErrorIsOthers(connection, *event))
        return 0;
    char text[128];
    XGetErrorText(connection, event->error_code, text, sizeof text);
    ofFault("the X server refused a request: %s (request %d.%d)", text, event->request_code,
            event->minor_code);
    return 0;
}

// The title is left empty, so window managers and task bars name the window by its class
// hint: the program's name, and the same capitalised as its class, as ICCCM suggests.
void setClassHint(Display* connection, Window window) {
    std::string name = ofProgramName();
    std::string className = name;
    if (!className.empty())
        className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    XClassHint hint{name.data(), className.data()};
    XSetClassHint(connection, window, &hint);
}

// The resources the desktop keeps on the first screen's root, read afresh: Xlib's own copy
// (XResourceManagerString) is taken once, as the connection opens.
std::string resourcesOf(Display* connection, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string resources;
    if (XGetWindowProperty(connection, RootWindow(connection, 0), property, 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 8)
        resources.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return resources;
}

// The work area of the first screen, where the desktop says it (_NET_WORKAREA, for the current
// desktop), else the whole screen.
std::pair<int, int> workAreaOf(Display* connection) {
    const Window root = RootWindow(connection, 0);
    const auto cardinals = [&](const char* name, std::vector<long>& values) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        values.clear();
        if (XGetWindowProperty(connection, root, XInternAtom(connection, name, False), 0, 1024,
                               False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32)
            values.assign(reinterpret_cast<const long*>(data),
                          reinterpret_cast<const long*>(data) + count);
        if (data)
            XFree(data);
    };
    std::vector<long> desktop, areas;
    cardinals("_NET_CURRENT_DESKTOP", desktop);
    cardinals("_NET_WORKAREA", areas);
    // A stale or odd property is no work area.
    const long current = desktop.empty() ? 0 : desktop[0];
    if (current >= 0 && static_cast<size_t>(current) < areas.size() / 4) {
        const long* area = &areas[4 * static_cast<size_t>(current)];
        if (area[2] > 0 && area[3] > 0 && area[2] <= 1 << 15 && area[3] <= 1 << 15)
            return {static_cast<int>(area[2]), static_cast<int>(area[3])};
    }
    return {DisplayWidth(connection, 0), DisplayHeight(connection, 0)};
}

template <typename Proc> Proc glxProc(const char* name) {
    return reinterpret_cast<Proc>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

void onDisplay() {} // frames are drawn by the toolkit's loop, not on demand
void onKeyboard(unsigned char key, int, int) {
    ofNotifyKeyPressed(key);
}
void onKeyboardUp(unsigned char key, int, int) {
    ofNotifyKeyReleased(key);
}
void onSpecial(int key, int, int) {
    ofNotifyKeyPressed(OF_KEY_SPECIAL + key);
}
void onSpecialUp(int key, int, int) {
    ofNotifyKeyReleased(OF_KEY_SPECIAL + key);
}
void onMouse(int button, int state, int x, int y) {
    if (state == GLUT_DOWN)
        ofNotifyMousePressed(unitsOf(x), unitsOf(y), button);
    else
        ofNotifyMouseReleased(unitsOf(x), unitsOf(y), button);
}
void onMotion(int x, int y) {
    ofNotifyMouseDragged(unitsOf(x), unitsOf(y));
}
void onPassiveMotion(int x, int y) {
    ofNotifyMouseMoved(unitsOf(x), unitsOf(y));
}
void onReshape(int width, int height) {
    ofNotifyWindowResized(unitsCovering(width), unitsCovering(height));
}
void onClose() {
    ofNotifyWindowClosed();
}

} // namespace

void ofAppX11Window::Closer::operator()(Display* connection) const {
    XCloseDisplay(connection);
}

void ofAppX11Window::setupOpenGL(int w, int h, int screenMode) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        ofFail("no X display: the DISPLAY variable is not set");

    const ofRasteriserThreads threads;
    glutInitErrorFunc(onGlutError);
    // Before GLUT opens the display, so that a fault while it makes the window and its
    // context is said the same way as any later one.
    XSetIOErrorHandler(onDisplayLost);
    XSetErrorHandler(onXError);
    // The second connection first, and kept: a server with no client left resets, and one
    // opened and closed before GLUT's would leave GLUT's to meet the reset, which it may not
    // survive.
    watcher.reset(XOpenDisplay(nullptr));
    if (!watcher)
        ofFail("cannot open the X display named by DISPLAY (%s)", name);
    ofXForgetStaleWindowManager(watcher.get());
    // The program's own arguments are not GLUT's to interpret.
    char arg0[] = "springchain";
    char* argv[] = {arg0, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_ALPHA | GLUT_DEPTH);

    // freeglut reads every event on its connection and hands on none for a window it did not
    // make, so the root's property changes come on a second connection, which the loop waits
    // on beside freeglut's. Selected before the resources are read, so that no change between
    // the two is missed.
    resourceManager = XInternAtom(watcher.get(), "RESOURCE_MANAGER", False);
    XSelectInput(watcher.get(), RootWindow(watcher.get(), 0), PropertyChangeMask);
    fullScreen = screenMode != OF_WINDOW;
    desktopScale = ofScaleOfXResources(resourcesOf(watcher.get(), resourceManager));
    rescale(w, h);
    glutInitWindowSize(pixelsOf(w), pixelsOf(h));

    bool gameMode = false;
    if (screenMode == OF_GAME_MODE) {
        char mode[32];
        std::snprintf(mode, sizeof mode, "%dx%d", pixelsOf(w), pixelsOf(h));
        glutGameModeString(mode);
        gameMode = glutGameModeGet(GLUT_GAME_MODE_POSSIBLE) && glutEnterGameMode() != 0;
    }
    if (!gameMode) {
        // Without a window manager to place it, a full-screen window keeps the offset of
        // where it was created: created at the origin, it covers the screen exactly.
        if (screenMode != OF_WINDOW)
            glutInitWindowPosition(0, 0);
        // Full screen is mapped as it is made, as before: freeglut asks the window manager for
        // it in a way that only a mapped window takes.
        const X11MapHold hold(screenMode == OF_WINDOW);
        glutCreateWindow("");
        if (screenMode != OF_WINDOW)
            glutFullScreen();
    }
    shown = screenMode != OF_WINDOW;

    display = glXGetCurrentDisplay();
    if (!display)
        ofFail("no OpenGL context could be made current on the X display");
    window = glXGetCurrentDrawable();
    setClassHint(display, window);
    ofXClaimResources(display, window);
    ofSetXProperties(display, window);
    ofTakeXPings(display, window);
    visibility.watch(watcher.get(), window);
    linuxSettleLoopThread();

    ofStoreWindowSize(unitsCovering(glutGet(GLUT_WINDOW_WIDTH)),
                      unitsCovering(glutGet(GLUT_WINDOW_HEIGHT)));

    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKeyboard);
    glutKeyboardUpFunc(onKeyboardUp);
    glutSpecialFunc(onSpecial);
    glutSpecialUpFunc(onSpecialUp);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onPassiveMotion);
    glutCloseFunc(onClose);
}

// The window's size in pixels and in its WM_NORMAL_HINTS as the app asked for it, before the
// window manager first sees it: freeglut would only resize it once the loop has begun.
void ofAppX11Window::showWindow() {
    if (shown)
        return;
    shown = true;
    const int w = pixelsOf(ofGetWidth());
    const int h = pixelsOf(ofGetHeight());
    XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (XSizeHints* hints = XAllocSizeHints()) {
        long supplied = 0;
        XGetWMNormalHints(display, window, hints, &supplied);
        hints->flags |= PSize;
        hints->width = w;
        hints->height = h;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    x11MapWindow(display, window);
    XFlush(display);
}

// The desktop's scale, bounded by the rule every platform keeps; a full-screen window keeps the
// screen's pixels, which bound it already.
void ofAppX11Window::rescale(int w, int h) {
    const auto [workWidth, workHeight] = fullScreen ? std::pair(0, 0) : workAreaOf(watcher.get());
    scale = ofWindowScale(desktopScale.scale, desktopScale.source, w, h, workWidth, workHeight);
    gl.setPixelScale(static_cast<float>(scale));
}

void ofAppX11Window::pollEvents() {
    // Before the events, so that this turn's input is translated at the scale the window is
    // drawn at; and it hears whether the window can be seen, or is gone.
    followScale();
    // Another client may destroy the window; freeglut ignores the DestroyNotify. Mesa asks for
    // the window's size as each frame begins and, refused, draws into a buffer of whatever size
    // its stack held, for seconds; and an unseen window draws no frame to be refused. So the
    // refusal is met here, by a request of our own, and the loop ends before another frame.
    XEvent destroyed;
    if (XCheckTypedWindowEvent(display, window, DestroyNotify, &destroyed) ||
        visibility.destroyed()) {
        Window root = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth);
        if (ofFaulted())
            return;
    }
    glutMainLoopEvent();
    ofAnswerXPings(display);
}

void ofAppX11Window::waitEvents(clock::time_point deadline) {
    // Xlib may already hold events read while waiting for some reply; the socket would not
    // show them. The watcher's were all taken by this turn's pollEvents, but for any read while
    // it read the resources: those of the window's visibility are for the next turn.
    if (XPending(display) > 0 || XEventsQueued(watcher.get(), QueuedAlready) > 0 ||
        ofXPingsPending())
        return;
    pollfd connections[] = {{ConnectionNumber(display), POLLIN, 0},
                            {ConnectionNumber(watcher.get()), POLLIN, 0}};
    linuxWaitOnSockets(connections, 2, deadline);
}

// When the desktop's Xft.dpi changes, the window keeps its size in units and takes the new
// scale's pixels; a full-screen one keeps its pixels, and the app hears its new size in units.
void ofAppX11Window::followScale() {
    bool changed = false;
    while (XPending(watcher.get()) > 0) {
        XEvent event;
        XNextEvent(watcher.get(), &event);
        visibility.take(event);
        changed |= event.type == PropertyNotify && event.xproperty.atom == resourceManager;
    }
    ofSetWindowVisible(visibility.visible());
    if (!changed)
        return;
    desktopScale = ofScaleOfXResources(resourcesOf(watcher.get(), resourceManager));
    const double previous = scale;
    rescale(ofGetWidth(), ofGetHeight());
    if (scale == previous)
        return;
    if (fullScreen)
        ofNotifyWindowResized(unitsCovering(glutGet(GLUT_WINDOW_WIDTH)),
                              unitsCovering(glutGet(GLUT_WINDOW_HEIGHT)));
    else
        glutReshapeWindow(pixelsOf(ofGetWidth()), pixelsOf(ofGetHeight()));
}

void ofAppX11Window::swapBuffers() {
    glutSwapBuffers();
}

void ofAppX11Window::setWindowShape(int w, int h) {
    rescale(w, h);
    glutReshapeWindow(pixelsOf(w), pixelsOf(h));
    // Frames drawn before the server confirms the size already get the new view; a window
    // manager that picks another size is heard from through the reshape callback.
    ofStoreWindowSize(w, h);
}

void ofAppX11Window::setVerticalSync(bool on) {
    // Only entry points the screen advertises are called: some drivers accept a call to an
    // unadvertised one and then fail the next swap. Errors are trapped, never fatal.
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    const int interval = on ? 1 : 0;
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreError);
    if (ofHasExtension(extensions, "GLX_EXT_swap_control")) {
        if (auto set = glxProc<PFNGLXSWAPINTERVALEXTPROC>("glXSwapIntervalEXT"))
            set(display, glXGetCurrentDrawable(), interval);
    } else if (ofHasExtension(extensions, "GLX_MESA_swap_control")) {
        if (auto set = glxProc<PFNGLXSWAPINTERVALMESAPROC>("glXSwapIntervalMESA"))
            set(static_cast<unsigned>(interval));
    } else if (ofHasExtension(extensions, "GLX_SGI_swap_control") && on) {
        if (auto set = glxProc<PFNGLXSWAPINTERVALSGIPROC>("glXSwapIntervalSGI"))
            set(interval);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
}
