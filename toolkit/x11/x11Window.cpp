#include "x11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cmath>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>

#include "fault.h"
#include "input.h"
#include "linux/keysyms.h"
#include "linux/loopThread.h"
#include "rasteriserThreads.h"
#include "window.h"
#include "windowScale.h"
#include "x11/startupMessage.h"
#include "x11/xErrors.h"
#include "x11/xProperties.h"
#include "x11/xStartupNotice.h"

namespace {

constexpr long inputMask =
    KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// Any of them held makes a motion a drag, as freeglut has it.
constexpr unsigned buttonsHeld =
    Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

// A property of the first screen's root window, read afresh each time.
template <typename Use>
void readRootProperty(Display* connection, Atom property, Atom type, long length, Use use) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection, RootWindow(connection, 0), property, 0, length, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data)
        use(data, format, count);
    if (data)
        XFree(data);
}

// The resources the desktop keeps on the root: Xlib's own copy (XResourceManagerString) is
// taken once, as the connection opens.
std::string resourcesOf(Display* connection, Atom property) {
    std::string resources;
    readRootProperty(connection, property, AnyPropertyType, 1 << 20,
                     [&](const unsigned char* data, int format, unsigned long count) {
                         if (format == 8)
                             resources.assign(reinterpret_cast<const char*>(data), count);
                     });
    return resources;
}

std::vector<long> cardinalsOf(Display* connection, Atom property) {
    std::vector<long> values;
    readRootProperty(connection, property, XA_CARDINAL, 1024,
                     [&](const unsigned char* data, int format, unsigned long count) {
                         // Xlib gives 32-bit items as longs.
                         if (format == 32)
                             values.assign(reinterpret_cast<const long*>(data),
                                           reinterpret_cast<const long*>(data) + count);
                     });
    return values;
}

// The work area of the first screen, where the desktop says it (_NET_WORKAREA, for the current
// desktop), else the whole screen. A stale or odd property is no work area.
std::pair<int, int> workAreaOf(Display* connection, Atom workArea, Atom currentDesktop) {
    const std::vector<long> desktop = cardinalsOf(connection, currentDesktop);
    const std::vector<long> areas = cardinalsOf(connection, workArea);
    const long current = desktop.empty() ? 0 : desktop[0];
    if (current >= 0 && static_cast<size_t>(current) < areas.size() / 4) {
        const long* area = &areas[4 * static_cast<size_t>(current)];
        if (area[2] > 0 && area[3] > 0 && area[2] <= 1 << 15 && area[3] <= 1 << 15)
            return {static_cast<int>(area[2]), static_cast<int>(area[3])};
    }
    return {DisplayWidth(connection, 0), DisplayHeight(connection, 0)};
}

} // namespace

int ofAppX11Window::pixelsOf(int units) const {
    return ofScaledPixels(units, static_cast<float>(scale));
}
int ofAppX11Window::unitsOf(int position) const {
    return ofUnitsOf(position, scale);
}
// A size in units that covers the window: a part of a unit counts as a whole one, so that the
// view leaves no strip of the window undrawn.
int ofAppX11Window::unitsCovering(int pixels) const {
    return static_cast<int>(std::ceil(pixels / scale - 1.0 / 256));
}

void ofAppX11Window::setupOpenGL(int w, int h, int screenMode) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        ofFail("no X display: the DISPLAY variable is not set");
    ofHandleXErrors();
    display = XOpenDisplay(nullptr);
    if (!display)
        ofFail("cannot open the X display named by DISPLAY (%s)", name);
    const int screen = DefaultScreen(display);
    root = RootWindow(display, screen);
    atoms = ofInternXAtoms(display);
    // Selected before the resources are read, so that no change between the two is missed.
    XSelectInput(display, root, PropertyChangeMask);

    fullScreen = screenMode != OF_WINDOW;
    readDesktop();
    rescale(w, h);
    // Full screen, and game mode at the screen's current mode, cover the screen from its
    // origin, where no window manager runs as where one does.
    pixelWidth = fullScreen ? DisplayWidth(display, screen) : pixelsOf(w);
    pixelHeight = fullScreen ? DisplayHeight(display, screen) : pixelsOf(h);

    const ofRasteriserThreads threads;
    glx.chooseConfig(display, screen);
    XVisualInfo* const visual = glx.visual();
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.event_mask = inputMask | XVisibility::eventMask;
    // Where no window manager places it, at the origin: wholly on the screen.
    window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(pixelWidth),
                           static_cast<unsigned>(pixelHeight), 0, visual->depth, InputOutput,
                           visual->visual, CWColormap | CWBorderPixel | CWEventMask, &attributes);
    visibility.watch(display, window, atoms);
    // An ID the protocol cannot carry is left: the program runs as if launched without one.
    if (!ofStartupIdUsable(startupId.value()))
        startupId.done();
    ofSetXProperties(display, window, atoms,
                     syncRequest.attach(display, window, atoms.syncRequestCounter), fullScreen,
                     startupId.value());
    glx.makeContext(window);
    linuxTightenTimerSlack();
    linuxCheckLeaksBeforeTeardown();
    ofStoreWindowSize(unitsCovering(pixelWidth), unitsCovering(pixelHeight));
}

// At the size the app asked for, and in its WM_NORMAL_HINTS, before the window manager first
// sees it; full screen keeps the screen's.
void ofAppX11Window::showWindow() {
    if (shown)
        return;
    shown = true;
    if (!fullScreen) {
        const int w = pixelsOf(ofGetWidth());
        const int h = pixelsOf(ofGetHeight());
        XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (XSizeHints* hints = XAllocSizeHints()) {
            hints->flags = PSize;
            hints->width = w;
            hints->height = h;
            XSetWMNormalHints(display, window, hints);
            XFree(hints);
        }
    }
    XMapWindow(display, window);
    // Current on the window only now, at the size it is shown at.
    glx.moveToWindow();
    XFlush(display);
}

// What the scale depends on, read as the window opens and again as the root says it changed; a
// full-screen window keeps the screen's pixels, which bound it already, and needs no work area.
void ofAppX11Window::readDesktop() {
    desktopScale = ofScaleOfXResources(resourcesOf(display, atoms.resourceManager));
    if (!fullScreen)
        workSize = workAreaOf(display, atoms.workArea, atoms.currentDesktop);
}

// The desktop's scale, bounded by the rule every platform keeps.
void ofAppX11Window::rescale(int w, int h) {
    scale = ofWindowScale(desktopScale.scale, desktopScale.source, w, h, workSize.first,
                          workSize.second);
    gl.setPixelScale(static_cast<float>(scale));
}

void ofAppX11Window::pollEvents() {
    // What the socket holds is read in one go and then taken from Xlib's queue: XPending at
    // each event would cost a flush and a read for each of a fast mouse's motions.
    while (!ofFaulted()) {
        int queued = XEventsQueued(display, QueuedAlready);
        if (queued == 0)
            queued = XPending(display);
        if (queued == 0)
            break;
        for (; queued > 0 && !ofFaulted(); --queued) {
            XEvent event;
            XNextEvent(display, &event);
            take(event);
        }
    }
    if (ofFaulted())
        return;
    // Another client may destroy the window. Mesa asks for the window's size as each frame
    // begins and, refused, draws into a buffer of whatever size its stack held, for seconds;
    // and an unseen window draws no frame to be refused. So the refusal is met here, by a
    // request of our own, and the loop ends before another frame.
    if (visibility.destroyed()) {
        Window rootOfWindow = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        XGetGeometry(display, window, &rootOfWindow, &x, &y, &w, &h, &border, &depth);
        return;
    }
    const bool seen = visibility.visible();
    if (!seen)
        syncRequest.unseen();
    ofSetWindowVisible(seen);
    if (desktopChanged)
        followDesktop();
}

void ofAppX11Window::take(XEvent& event) {
    visibility.take(event);
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        takeKey(event.xkey);
        break;
    case ButtonPress:
        ofNotifyMousePressed(unitsOf(event.xbutton.x), unitsOf(event.xbutton.y),
                             static_cast<int>(event.xbutton.button) - 1);
        break;
    case ButtonRelease:
        ofNotifyMouseReleased(unitsOf(event.xbutton.x), unitsOf(event.xbutton.y),
                              static_cast<int>(event.xbutton.button) - 1);
        break;
    case MotionNotify:
        if (event.xmotion.state & buttonsHeld)
            ofNotifyMouseDragged(unitsOf(event.xmotion.x), unitsOf(event.xmotion.y));
        else
            ofNotifyMouseMoved(unitsOf(event.xmotion.x), unitsOf(event.xmotion.y));
        break;
    // Entering is no motion, and needs no word to the core: the server sends a motion with it
    // only where the pointer moved in, which is followed as freeglut follows it; a window that
    // appears under a still pointer gets none.
    case ConfigureNotify:
        if (event.xconfigure.window == window)
            takeConfigure(event.xconfigure);
        break;
    case ClientMessage:
        takeClientMessage(event.xclient);
        break;
    case MapNotify:
        if (event.xmap.window == window)
            tellLauncher();
        break;
    // Xlib's keysyms follow a keyboard that changed its layout only once told.
    case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        break;
    case PropertyNotify:
        desktopChanged |=
            event.xproperty.window == root && (event.xproperty.atom == atoms.resourceManager ||
                                               event.xproperty.atom == atoms.workArea ||
                                               event.xproperty.atom == atoms.currentDesktop);
        break;
    default:
        break;
    }
}

// The key's Latin-1 character as Xlib makes it with the modifiers in effect; a key held down
// repeats as X sends it, a release and a press for each repeat, as freeglut gives it.
void ofAppX11Window::takeKey(XKeyEvent& event) {
    char text[8] = {};
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&event, text, sizeof text, &keysym, nullptr);
    const unsigned character = length > 0 ? static_cast<unsigned char>(text[0]) : 0;
    const int key = linuxKeyOfKeysym(static_cast<uint32_t>(keysym), character);
    if (key == 0)
        return;
    if (event.type == KeyPress)
        ofNotifyKeyPressed(key);
    else
        ofNotifyKeyReleased(key);
}

void ofAppX11Window::takeClientMessage(const XClientMessageEvent& message) {
    if (message.message_type != atoms.protocols || message.format != 32 || message.window != window)
        return;
    const Atom protocol = static_cast<Atom>(message.data.l[0]);
    if (protocol == atoms.deleteWindow) {
        ofNotifyWindowClosed();
    } else if (protocol == atoms.ping) {
        // Sent back to the root, as EWMH says.
        XEvent answer{};
        answer.xclient = message;
        answer.xclient.window = root;
        XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &answer);
        XFlush(display);
    } else if (protocol == atoms.syncRequest) {
        syncRequest.request(message, shown && visibility.visible());
    }
}

// Once the window is mapped, the launch it was started by is over: the launcher's feedback stops.
void ofAppX11Window::tellLauncher() {
    if (!startupId.given())
        return;
    ofSendXStartupMessage(display, root, atoms, ofStartupRemoveMessage(startupId.value()));
    startupId.done();
}

// A configure is a resize when it changes the size; either way a frame drawn after it answers a
// resize synchronisation waiting for it.
void ofAppX11Window::takeConfigure(const XConfigureEvent& configure) {
    syncRequest.configured();
    if (configure.width == pixelWidth && configure.height == pixelHeight)
        return;
    pixelWidth = configure.width;
    pixelHeight = configure.height;
    ofNotifyWindowResized(unitsCovering(pixelWidth), unitsCovering(pixelHeight));
}

// When the desktop's Xft.dpi or work area changes, the window keeps its size in units and takes
// the new scale's pixels; a full-screen one keeps its pixels, and the app hears its new size in
// units.
void ofAppX11Window::followDesktop() {
    desktopChanged = false;
    readDesktop();
    const double previous = scale;
    rescale(ofGetWidth(), ofGetHeight());
    if (scale == previous)
        return;
    if (fullScreen)
        ofNotifyWindowResized(unitsCovering(pixelWidth), unitsCovering(pixelHeight));
    else
        XResizeWindow(display, window, static_cast<unsigned>(pixelsOf(ofGetWidth())),
                      static_cast<unsigned>(pixelsOf(ofGetHeight())));
}

// The server holds what it sends meanwhile in the socket, and in its own buffers past that,
// for the next frame's poll. Whatever Xlib still holds of this turn's requests goes first.
void ofAppX11Window::sleepUntil(clock::time_point deadline) {
    XFlush(display);
    linuxSleepUntil(deadline);
}

// Xlib may already hold events read while waiting for some reply, which the socket would not
// show.
void ofAppX11Window::waitEvents(clock::time_point deadline) {
    if (XPending(display) > 0)
        return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    linuxWaitOnSocket(connection, deadline);
}

void ofAppX11Window::swapBuffers() {
    glx.swap();
    syncRequest.swapped();
}

void ofAppX11Window::setWindowShape(int w, int h) {
    rescale(w, h);
    XResizeWindow(display, window, static_cast<unsigned>(pixelsOf(w)),
                  static_cast<unsigned>(pixelsOf(h)));
    XFlush(display);
    // Frames drawn before the server confirms the size already get the new view; a window
    // manager that picks another size is heard from through its configure.
    ofStoreWindowSize(w, h);
}

void ofAppX11Window::setVerticalSync(bool on) {
    glx.setSwapInterval(on ? 1 : 0);
}
