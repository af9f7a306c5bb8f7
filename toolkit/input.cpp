#include "input.h"

#include <cmath>
#include <optional>
#include <utility>

#include "app.h"
#include "window.h"

namespace {

// The button a drag names: the one pressed last, a wheel's notch included, as GLUT's window
// gives it. Whether a motion is a drag at all is each platform's to say, from its window
// system's own record of the buttons held (ofNotifyMouseDragged or ofNotifyMouseMoved).
int heldButton = 0;

// Where the pointer entered the window, until it moves from there.
std::optional<std::pair<int, int>> enteredAt;

// The finger that holds the left button, and where it last was.
struct Finger {
    int id, x, y;
};
std::optional<Finger> finger;
constexpr int leftButton = 0;

// Some window systems follow an entry with a motion to the same place; the pointer has not
// moved.
bool stillWhereEntered(int x, int y) {
    if (enteredAt == std::pair(x, y))
        return true;
    enteredAt.reset();
    return false;
}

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

int ofUnitsOf(double position, double scale) {
    return static_cast<int>(std::floor(position / scale + 1.0 / 256));
}

void ofNotifyMouseMoved(int x, int y) {
    if (stillWhereEntered(x, y))
        return;
    if (ofBaseApp* app = pointerTarget(x, y))
        app->mouseMoved(x, y);
}

void ofNotifyPointerEntered(int x, int y) {
    enteredAt.emplace(x, y);
}

void ofNotifyMouseDragged(int x, int y) {
    if (stillWhereEntered(x, y))
        return;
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

void ofNotifyTouchDown(int id, int x, int y) {
    if (finger)
        return;
    finger = Finger{id, x, y};
    // The pointer goes to the finger first, as X, Windows and browsers move it: a finger that
    // lands where the pointer entered still moves it.
    if (ofBaseApp* app = pointerTarget(x, y))
        app->mouseMoved(x, y);
    ofNotifyMousePressed(x, y, leftButton);
}

void ofNotifyTouchMotion(int id, int x, int y) {
    if (!finger || finger->id != id || (finger->x == x && finger->y == y))
        return;
    finger->x = x;
    finger->y = y;
    ofNotifyMouseDragged(x, y);
}

void ofNotifyTouchUp(int id) {
    if (finger && finger->id == id)
        ofNotifyTouchCancel();
}

void ofNotifyTouchCancel() {
    if (!finger)
        return;
    const Finger lifted = *finger;
    finger.reset();
    ofNotifyMouseReleased(lifted.x, lifted.y, leftButton);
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
