#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app.h"
#include "ending.h"

namespace {

ofAppBaseWindow* currentWindow = nullptr;
std::unique_ptr<ofBaseApp> currentApp;

ofAppBaseWindow& window() {
    if (!currentWindow) {
        std::fputs("toolkit: ofSetupOpenGL must come before ofRunApp\n", stderr);
        std::exit(1);
    }
    return *currentWindow;
}

} // namespace

void ofSetupOpenGL(ofAppBaseWindow* win, int width, int height, int screenMode) {
    currentWindow = win;
    win->setupOpenGL(width, height, screenMode);
}

void ofRunApp(ofBaseApp* app) {
    ofCatchEndingRequests();
    ofStartApp(app);
    window().runLoop(ofLoopOnce);
    if (ofEndingRequested()) {
        ofExitApp();
        std::fflush(nullptr);
        ofEndAsRequested();
    }
    std::exit(0);
}

ofAppBaseWindow* ofGetWindowPtr() {
    return currentWindow;
}
ofBaseApp* ofGetAppPtr() {
    return currentApp.get();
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

bool ofLoopOnce() {
    ofAppBaseWindow& win = window();
    win.pollEvents();
    if (win.exitRequested || ofEndingRequested())
        return false;
    if (win.pacer.isDue(win.now())) {
        ofDrawFrame();
    } else {
        win.waitEvents(win.pacer.deadline());
    }
    return !win.exitRequested && !ofEndingRequested();
}

void ofDrawFrame() {
    ofAppBaseWindow& win = window();
    win.pacer.frameBegun(win.now());
    if (currentApp)
        currentApp->update();
    win.renderer().beginFrame(win.getWidth(), win.getHeight(), win.style.background);
    if (currentApp)
        currentApp->draw();
    win.swapBuffers();
    ++win.frameNum;
    win.pacer.frameEnded(win.now());
}

void ofExitApp() {
    // Released before exit runs, so that whatever exit does cannot reach this app twice.
    const std::unique_ptr<ofBaseApp> app = std::move(currentApp);
    if (app)
        app->exit();
}

void ofSetWindowShape(int width, int height) {
    if (currentWindow)
        currentWindow->setWindowShape(width, height);
}

int ofGetWidth() {
    return currentWindow ? currentWindow->getWidth() : 0;
}
int ofGetHeight() {
    return currentWindow ? currentWindow->getHeight() : 0;
}

void ofSetFrameRate(int fps) {
    if (currentWindow)
        currentWindow->pacer.setTargetRate(fps);
}

void ofSetVerticalSync(bool on) {
    if (currentWindow)
        currentWindow->setVerticalSync(on);
}

unsigned long ofGetFrameNum() {
    return currentWindow ? currentWindow->frameNum : 0;
}

void ofExit() {
    if (currentWindow)
        currentWindow->exitRequested = true;
}
