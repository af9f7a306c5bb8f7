#include "window.h"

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

// Draws nothing: what the app's exit draws with once the display has gone, so that it makes no
// call through the broken connection.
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

// The window, while its display is there to call.
ofAppBaseWindow* liveWindow() {
    return ofDisplayLost() ? nullptr : currentWindow;
}

} // namespace

void ofSetupOpenGL(ofAppBaseWindow* win, int width, int height, int screenMode) {
    currentWindow = win;
    state = {};
    ofSetStyle({});
    win->setupOpenGL(width, height, screenMode);
}

void ofRunApp(ofBaseApp* app) {
    ofCatchEndingRequests();
    ofStartApp(app);
    window().runLoop(ofLoopOnce);
    if (ofEndingRequested())
        ofEndAtOnce();
    std::exit(0);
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
    return ofDisplayLost() ? &lostRenderer : &currentWindow->renderer();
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
}

bool ofLoopEnding() {
    return state.exitRequested || ofEndingRequested();
}

bool ofLoopOnce() {
    ofAppBaseWindow& win = window();
    win.pollEvents();
    if (ofLoopEnding())
        return false;
    if (state.pacer.isDue(win.now())) {
        ofDrawFrame();
    } else {
        win.waitEvents(state.pacer.deadline());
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
    win.swapBuffers();
    ++state.frameNum;
    state.pacer.frameEnded(win.now());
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

void ofStoreWindowSize(int width, int height) {
    state.width = width;
    state.height = height;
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
