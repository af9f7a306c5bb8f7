#include "input.h"

#include "app.h"
#include "window.h"

namespace {

// The button pressed last, which a drag names.
int heldButton = 0;

// The app to hand a pointer event to, with its position recorded; null when the event is
// to be dropped.
ofBaseApp* pointerTarget(int x, int y) {
    ofBaseApp* app = ofGetAppPtr();
    if (!app || ofGetFrameNum() == 0)
        return nullptr;
    app->mouseX = x;
    app->mouseY = y;
    return app;
}

} // namespace

void ofNotifyMouseMoved(int x, int y) {
    if (ofBaseApp* app = pointerTarget(x, y))
        app->mouseMoved(x, y);
}

void ofNotifyMouseDragged(int x, int y) {
    if (ofBaseApp* app = pointerTarget(x, y))
        app->mouseDragged(x, y, heldButton);
}

void ofNotifyMousePressed(int x, int y, int button) {
    // Remembered even when dropped: a drag that follows still names its button.
    heldButton = button;
    if (ofBaseApp* app = pointerTarget(x, y))
        app->mousePressed(x, y, button);
}

void ofNotifyMouseReleased(int x, int y, int button) {
    if (ofBaseApp* app = pointerTarget(x, y)) {
        app->mouseReleased(x, y, button);
        app->mouseReleased();
    }
}

void ofNotifyWheel(int x, int y, int button, int notches) {
    for (int i = 0; i < notches; ++i) {
        ofNotifyMousePressed(x, y, button);
        ofNotifyMouseReleased(x, y, button);
    }
}

void ofNotifyKeyPressed(int key) {
    if (ofBaseApp* app = ofGetAppPtr())
        app->keyPressed(key);
    if (key == OF_KEY_ESC)
        ofExit();
}

void ofNotifyKeyReleased(int key) {
    if (ofBaseApp* app = ofGetAppPtr())
        app->keyReleased(key);
}

void ofNotifyWindowResized(int width, int height) {
    ofStoreWindowSize(width, height);
    if (ofBaseApp* app = ofGetAppPtr())
        app->windowResized(width, height);
}

void ofNotifyWindowClosed() {
    ofExit();
}
