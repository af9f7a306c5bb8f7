#include "window.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app.h"
#include "fault.h"
#include "process.h"

namespace {

ofAppBaseWindow* currentWindow = nullptr;
std::unique_ptr<ofBaseApp> currentApp;
ofWindowState state;
bool displayLost = false;
// How long an unseen window sleeps when no event comes: woken for every frame, a window left
// minimised for an hour would keep a laptop from its deepest sleep for nothing drawn. Browsers
// hold a hidden page's timers to once a second too.
constexpr std::chrono::seconds unseenTurn{1};

// Draws nothing: what the app draws with once the display has gone, so that it makes no call
// through the broken connection, and after a fault, when the driver's state is not to be
// trusted (a refused request may have left it a window that is not there).
class LostRenderer : public ofRenderer {
  public:
    void beginFrame(int, int, ofColor) override {}
    void setSmoothing(bool) override {}
    void drawPolygon(const std::vector<ofPoint>&, ofColor, bool) override {}
    void drawLine(ofPoint, ofPoint, ofColor) override {}
} lostRenderer;

ofAppBaseWindow& window() {
    if (!currentWindow) {
        std::fputs("toolkit: ofSetupOpenGL must come before ofRunApp\n", stderr);
        std::exit(1);
    }
    return *currentWindow;
}

// The window, while its display is there to call and no fault has been met.
ofAppBaseWindow* liveWindow() {
    return ofDisplayLost() || ofFaulted() ? nullptr : currentWindow;
}

// Where every ending but the lost display's and the session's runs: from the loop, with no call
// of the window system on the stack, so that exit handling may close the connection. The app's
// exit runs once: at process exit, or, after a fault, before the process ends without the
// libraries' own teardown, as a driver that went on past a refused request may have spoilt the
// heap it would free (Mesa 25's does, now and then, once its window is destroyed under it).
[[noreturn]] void endProgram() {
    if (ofFaulted()) {
        ofBoundEnding(1);
        ofExitApp();
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (ofEndingRequested())
        ofEndAtOnce();
    ofBoundEnding(0);
    std::exit(0);
}

} // namespace

void ofSetupOpenGL(ofAppBaseWindow* win, int width, int height, int screenMode) {
    currentWindow = win;
    state = {};
    ofSetStyle({});
    win->setupOpenGL(width, height, screenMode);
    if (ofFaulted())
        endProgram();
}

void ofRunApp(ofBaseApp* app) {
    ofCatchEndingRequests();
    ofStartApp(app);
    if (!ofFaulted())
        window().runLoop(ofLoopOnce);
    endProgram();
}

ofAppBaseWindow* ofGetWindowPtr() {
    return currentWindow;
}
ofBaseApp* ofGetAppPtr() {
    return currentApp.get();
}

ofRenderer* ofGetRenderer() {
    if (!currentWindow)
        return nullptr;
    return ofDisplayLost() || ofFaulted() ? &lostRenderer : &currentWindow->renderer();
}

ofWindowState& ofGetWindowState() {
    return state;
}

void ofStartApp(ofBaseApp* app) {
    static const bool registered = std::atexit(ofExitApp) == 0;
    (void)registered;
    ofExitApp();
    window();
    currentApp.reset(app);
    app->setup();
    app->update();
    if (ofAppBaseWindow* win = liveWindow())
        win->showWindow();
}

bool ofLoopEnding() {
    return state.exitRequested || ofEndingRequested() || ofFaulted();
}

bool ofLoopOnce() {
    ofAppBaseWindow& win = window();
    win.pollEvents();
    if (ofLoopEnding())
        return false;
    const ofAppBaseWindow::clock::time_point now = win.now();
    if (!state.visible) {
        if (state.pacer.isDue(now))
            ofSkipFrame();
        if (!ofLoopEnding())
            win.waitEvents(now + unseenTurn);
    } else if (state.pacer.isDue(now)) {
        ofDrawFrame();
    } else {
        // Whatever comes before the deadline is taken by the next turn's poll, in order: the
        // frame is when it is first seen, and a wake-up for each of a fast mouse's motions would
        // cost more than the frames.
        win.sleepUntil(state.pacer.deadline());
    }
    return !ofLoopEnding();
}

void ofDrawFrame() {
    ofAppBaseWindow& win = window();
    state.pacer.frameBegun(win.now());
    if (currentApp)
        currentApp->update();
    ofGetRenderer()->beginFrame(state.width, state.height, ofGetStyle().background);
    if (currentApp)
        currentApp->draw();
    if (!ofFaulted())
        win.swapBuffers();
    ++state.frameNum;
    state.pacer.frameEnded(win.now());
}

void ofSkipFrame() {
    state.pacer.skipTo(window().now());
    if (currentApp)
        currentApp->update();
}

void ofExitApp() {
    // Released before exit runs, so that whatever exit does cannot reach this app twice.
    const std::unique_ptr<ofBaseApp> app = std::move(currentApp);
    if (app)
        app->exit();
}

void ofEndLoop() {
    ofExitApp();
}

void ofLoseDisplay(const char* format, ...) {
    // A second break met while the app's exit runs.
    if (displayLost)
        std::_Exit(1);
    displayLost = true;
    char message[640];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ofFault("%s", message);
    ofBoundEnding(1);
    ofExitApp();
    std::fflush(stdout);
    std::_Exit(1);
}

bool ofDisplayLost() {
    return displayLost;
}

void ofEndAtOnce() {
    ofBoundEnding(OF_STATUS_AS_REQUESTED);
    ofExitApp();
    std::fflush(nullptr);
    ofEndAsRequested();
}

void ofStoreWindowSize(int width, int height) {
    state.width = width;
    state.height = height;
}

void ofSetWindowVisible(bool visible) {
    // Seen again, it draws at the schedule's next deadline rather than at once and off it.
    if (visible && !state.visible)
        state.pacer.skipTo(window().now());
    state.visible = visible;
}

void ofSetWindowShape(int width, int height) {
    if (ofAppBaseWindow* win = liveWindow())
        win->setWindowShape(width, height);
}

int ofGetWidth() {
    return state.width;
}
int ofGetHeight() {
    return state.height;
}

void ofSetFrameRate(int fps) {
    state.pacer.setTargetRate(fps);
}

void ofSetVerticalSync(bool on) {
    if (ofAppBaseWindow* win = liveWindow())
        win->setVerticalSync(on);
}

unsigned long ofGetFrameNum() {
    return state.frameNum;
}

void ofExit() {
    state.exitRequested = true;
}
