#include "glutWindow.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#if defined(SANITIZED_BUILD)
#include <sanitizer/lsan_interface.h>
#endif

#include "ending.h"
#include "input.h"

namespace {

// freeglut's callbacks carry no user pointer, so they reach the window through this.
ofAppX11Window* instance = nullptr;

const char* programName() {
    return program_invocation_short_name;
}

// Set once the program is ending on a fault it has said: exit handling may meet X errors
// that follow from it, such as the reply to a context that could not be made, and one line
// is enough.
bool failing = false;

[[noreturn]] void fail(const char* message) {
    failing = true;
    std::fprintf(stderr, "%s: %s\n", programName(), message);
    std::exit(1);
}

void onGlutError(const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    if (std::strncmp(message, "failed to open display", 22) == 0) {
        char full[640];
        std::snprintf(full, sizeof full, "cannot open the X display named by DISPLAY (%s)",
                      std::getenv("DISPLAY"));
        fail(full);
    }
    fail(message);
}

// Set once the connection to the X server has broken: from then on the window makes no X
// or GL call, whatever the app's exit callback asks of it.
bool displayLost = false;

class LostRenderer : public ofRenderer {
  public:
    void beginFrame(int, int, ofColor) override {}
    void setSmoothing(bool) override {}
    void drawPolygon(const std::vector<ofPoint>&, ofColor, bool) override {}
    void drawLine(ofPoint, ofPoint, ofColor) override {}
} lostRenderer;

// Xlib calls this when the connection to the server breaks, and ends the process if it
// returns. Exit handling at process end would close the display and the GL context through
// the broken connection, so the app's exit runs here and the process ends at once.
int onDisplayLost(Display*) {
    if (displayLost)
        _exit(1);
    displayLost = true;
    std::fprintf(stderr, "%s: lost the connection to the X display\n", programName());
    ofExitApp();
    std::fflush(stdout);
    _exit(1);
}

// At process end freeglut closes the display, and Mesa then frees only part of its
// software rasteriser's state and unloads it, so that its leftovers show up as leaks from an
// unknown module, which no suppression can name. Leaks are therefore looked for once ours
// are gone (the app's exit handling is registered later, so runs first) and before freeglut
// starts on the display's. A leak report ends the process at once: what the app printed goes
// out first, so that the report does not swallow it.
void checkLeaksBeforeDisplayCloses() {
#if defined(SANITIZED_BUILD)
    std::fflush(stdout);
    __lsan_do_leak_check();
#endif
}

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// An X request the server refused, say because another client destroyed the window: said
// in one line, instead of Xlib's report, before ending as Xlib would.
int onXError(Display* connection, XErrorEvent* event) {
    if (failing)
        return 0;
    char text[128];
    XGetErrorText(connection, event->error_code, text, sizeof text);
    char message[256];
    std::snprintf(message, sizeof message, "the X server refused a request: %s (request %d.%d)",
                  text, event->request_code, event->minor_code);
    fail(message);
}

// The title is left empty, so window managers and task bars name the window by its class
// hint: the program's name, and the same capitalised as its class, as ICCCM suggests.
void setClassHint(Display* connection, Window window) {
    std::string name = programName();
    std::string className = name;
    if (!className.empty())
        className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    XClassHint hint{name.data(), className.data()};
    XSetClassHint(connection, window, &hint);
}

template <typename Proc> Proc glxProc(const char* name) {
    return reinterpret_cast<Proc>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

// For this scene llvmpipe, Mesa's software rasteriser, would wake a worker thread per core
// every frame, which costs a few times what the drawing does, at any window size. It reads
// the variable when it creates its screen, before the first context. A user's own setting,
// even an empty one, is the user's; hardware drivers do not read it.
const char rasteriserThreads[] = "LP_NUM_THREADS";

bool setRasteriserThreads() {
    if (std::getenv(rasteriserThreads))
        return false;
    setenv(rasteriserThreads, "0", 0);
    return true;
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
        ofNotifyMousePressed(x, y, button);
    else
        ofNotifyMouseReleased(x, y, button);
}
void onClose() {
    ofNotifyWindowClosed();
}

} // namespace

void ofAppX11Window::setupOpenGL(int w, int h, int screenMode) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        fail("no X display: the DISPLAY variable is not set");

    instance = this;
    const bool setThreads = setRasteriserThreads();
    glutInitErrorFunc(onGlutError);
    // Before GLUT opens the display, so that a fault while it makes the window and its
    // context is said the same way as any later one.
    XSetIOErrorHandler(onDisplayLost);
    XSetErrorHandler(onXError);
    // The program's own arguments are not GLUT's to interpret.
    char arg0[] = "springchain";
    char* argv[] = {arg0, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowSize(w, h);

    bool gameMode = false;
    if (screenMode == OF_GAME_MODE) {
        char mode[32];
        std::snprintf(mode, sizeof mode, "%dx%d", w, h);
        glutGameModeString(mode);
        gameMode = glutGameModeGet(GLUT_GAME_MODE_POSSIBLE) && glutEnterGameMode() != 0;
    }
    if (!gameMode) {
        // Without a window manager to place it, a full-screen window keeps the offset of
        // where it was created: created at the origin, it covers the screen exactly.
        if (screenMode != OF_WINDOW)
            glutInitWindowPosition(0, 0);
        glutCreateWindow("");
        if (screenMode != OF_WINDOW)
            glutFullScreen();
    }

    display = glXGetCurrentDisplay();
    if (!display)
        fail("no OpenGL context could be made current on the X display");
    // Read by now: the environment is as the user left it, for programs this one starts.
    if (setThreads)
        unsetenv(rasteriserThreads);
    setClassHint(display, glXGetCurrentDrawable());
    // The loop sleeps to each frame's deadline; the kernel's default 50 us of timer slack
    // would be added to every wake-up. Set after the driver started its threads, so it
    // applies to this thread alone.
    prctl(PR_SET_TIMERSLACK, 1UL);
    std::atexit(checkLeaksBeforeDisplayCloses);

    width = glutGet(GLUT_WINDOW_WIDTH);
    height = glutGet(GLUT_WINDOW_HEIGHT);

    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKeyboard);
    glutKeyboardUpFunc(onKeyboardUp);
    glutSpecialFunc(onSpecial);
    glutSpecialUpFunc(onSpecialUp);
    glutMouseFunc(onMouse);
    glutMotionFunc(ofNotifyMouseDragged);
    glutPassiveMotionFunc(ofNotifyMouseMoved);
    glutCloseFunc(onClose);
}

void ofAppX11Window::onReshape(int w, int h) {
    instance->width = w;
    instance->height = h;
    ofNotifyWindowResized(w, h);
}

void ofAppX11Window::pollEvents() {
    glutMainLoopEvent();
}

void ofAppX11Window::waitEvents(clock::time_point deadline) {
    // Xlib may already hold events read while waiting for some reply; the socket would not
    // show them.
    if (XPending(display) > 0)
        return;
    const auto left = deadline - clock::now();
    if (left <= clock::duration::zero())
        return;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000),
                           static_cast<long>(ns % 1000000000)};
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    // A request to end that came after the loop last looked would otherwise wait out the
    // frame: signals are held back while it looks again, and let through only inside ppoll.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    if (!ofEndingRequested())
        ppoll(&connection, 1, &timeout, &previous);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ofRenderer& ofAppX11Window::renderer() {
    if (displayLost)
        return lostRenderer;
    return gl;
}

void ofAppX11Window::swapBuffers() {
    if (displayLost)
        return;
    glutSwapBuffers();
}

void ofAppX11Window::setWindowShape(int w, int h) {
    if (displayLost)
        return;
    glutReshapeWindow(w, h);
    // Frames drawn before the server confirms the size already get the new view; a window
    // manager that picks another size is heard from through the reshape callback.
    width = w;
    height = h;
}

void ofAppX11Window::setVerticalSync(bool on) {
    if (displayLost)
        return;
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
