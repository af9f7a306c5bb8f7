#include "webWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "fault.h"
#include "input.h"
#include "process.h"

// In webWindow.js.
extern "C" {
int webWindowOpen();
void webWindowClose();
double webWindowPixelRatio();
void webWindowShowStatus(const char* text);
}

namespace {

const char* const canvas = "#canvas";

// The browser's callbacks reach the window through this.
ofAppWebWindow* instance = nullptr;
bool (*loopTurn)() = nullptr;

// A lost context usually comes back within a second (a GPU process restarting, a driver
// reset); after this long on screen without it, the visitor is told why nothing is drawn.
constexpr std::chrono::seconds contextPatience{5};
// A longer gap between animation frames is time the page was not seen (a hidden tab, the
// back-forward cache): it does not count against the context's return.
constexpr std::chrono::milliseconds longestSeenGap{100};

void onAnimationFrame() {
    instance->watchContext();
    if (!loopTurn())
        instance->endIfAsked();
}

// Returning true asks for the context back: otherwise the browser never restores it.
EM_BOOL onContextLost(int, const void*, void*) {
    instance->contextLost();
    return EM_TRUE;
}
EM_BOOL onContextRestored(int, const void*, void*) {
    instance->contextRestored();
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    instance->key(event->key, event->code, event->ctrlKey, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_FALSE; // the browser's own shortcuts still work
}

} // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void webWindowPointer(int kind, int x, int y, int domButton) {
    if (instance)
        instance->pointer(kind, x, y, domButton);
}
EMSCRIPTEN_KEEPALIVE void webWindowTouch(int kind, int id, int x, int y) {
    if (instance)
        instance->touch(kind, id, x, y);
}
EMSCRIPTEN_KEEPALIVE void webWindowWheel(int x, int y, double dx, double dy, int mode) {
    if (instance)
        instance->wheel(x, y, dx, dy, mode);
}
EMSCRIPTEN_KEEPALIVE void webWindowResized(int cssWidth, int cssHeight, double pixelRatio) {
    if (instance)
        instance->resized(cssWidth, cssHeight, pixelRatio);
}
EMSCRIPTEN_KEEPALIVE void webWindowPagePaused() {
    if (instance)
        instance->pause();
}
EMSCRIPTEN_KEEPALIVE void webWindowPageResumed() {
    if (instance)
        instance->resume();
}
}

void ofAppWebWindow::setupOpenGL(int w, int h, int /*screenMode*/) {
    // A page may take the screen only on a gesture of its user, so every mode is the canvas.
    instance = this;
    if (!webWindowOpen())
        ofFail("the page has no canvas with the id \"canvas\"");
    setWindowShape(w, h);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // Opaque, as a window is: the lines' blending must not leave see-through pixels. The
    // desktop's discs are not multisampled either.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0)
        ofFail("no WebGL: the browser gave the canvas no WebGL context");
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS || !gl.setup())
        ofFail("no WebGL: the browser's WebGL context cannot draw");

    emscripten_set_keydown_callback(canvas, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(canvas, nullptr, EM_FALSE, onKey);
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, onContextRestored);
}

void ofAppWebWindow::runLoop(bool (*turn)()) {
    loopTurn = turn;
    // On the browser's animation frames; the frame pacer picks those that draw. Leaves main
    // for good, as the desktop's loop does.
    emscripten_set_main_loop(onAnimationFrame, 0, EM_TRUE);
}

void ofAppWebWindow::setWindowShape(int w, int h) {
    if (over)
        return;
    // Ours at once; the canvas's report of its new size comes back through resized.
    emscripten_set_element_css_size(canvas, w, h);
    fitBackingStore(w, h, webWindowPixelRatio());
}

void ofAppWebWindow::resized(int cssWidth, int cssHeight, double pixelRatio) {
    if (!live())
        return;
    fitBackingStore(cssWidth, cssHeight, pixelRatio);
    // A new pixel ratio alone changes nothing in the window's units.
    if (cssWidth != reportedWidth || cssHeight != reportedHeight) {
        reportedWidth = cssWidth;
        reportedHeight = cssHeight;
        ofNotifyWindowResized(cssWidth, cssHeight);
    }
    endIfAsked();
}

void ofAppWebWindow::fitBackingStore(int cssWidth, int cssHeight, double pixelRatio) {
    ofStoreWindowSize(cssWidth, cssHeight);
    // Whole device pixels, and the view scaled to fill them exactly.
    const int backingWidth = static_cast<int>(std::lround(cssWidth * pixelRatio));
    const int backingHeight = static_cast<int>(std::lround(cssHeight * pixelRatio));
    emscripten_set_canvas_element_size(canvas, backingWidth, backingHeight);
    gl.setPixelScale(cssWidth > 0 ? static_cast<float>(backingWidth) / cssWidth : 1);
}

// Kinds as webWindow.js numbers them.
enum PointerKind { moved = 0, dragged = 1, pressed = 2, released = 3 };

void ofAppWebWindow::pointer(int kind, int x, int y, int domButton) {
    if (!live())
        return;
    switch (kind) {
    case moved:
        ofNotifyMouseMoved(x, y);
        break;
    case dragged:
        ofNotifyMouseDragged(x, y);
        break;
    case pressed:
    case released: {
        const int button = webButtonFor(domButton);
        if (button < 0)
            break;
        if (kind == pressed)
            ofNotifyMousePressed(x, y, button);
        else
            ofNotifyMouseReleased(x, y, button);
        break;
    }
    default:
        break;
    }
    endIfAsked();
}

// Kinds as webWindow.js numbers them.
enum TouchKind { touchDown = 0, touchMoved = 1, touchUp = 2, touchCancelled = 3 };

void ofAppWebWindow::touch(int kind, int id, int x, int y) {
    if (!live())
        return;
    switch (kind) {
    case touchDown:
        ofNotifyTouchDown(id, x, y);
        break;
    case touchMoved:
        ofNotifyTouchMotion(id, x, y);
        break;
    case touchUp:
        ofNotifyTouchUp(id);
        break;
    case touchCancelled:
        ofNotifyTouchCancel();
        break;
    default:
        break;
    }
    endIfAsked();
}

void ofAppWebWindow::wheel(int x, int y, double dx, double dy, int mode) {
    if (!live())
        return;
    // At most a notch an event, and the second axis only while the first has not ended the loop.
    if (const int button = wheelY.button(dy, mode, false))
        ofNotifyWheel(x, y, button, 1);
    if (const int button = wheelX.button(dx, mode, true); button && live())
        ofNotifyWheel(x, y, button, 1);
    endIfAsked();
}

void ofAppWebWindow::key(const char* keyName, const char* code, bool ctrl, bool down) {
    if (!live())
        return;
    if (const int k = webKeyFor(keyName, code, ctrl)) {
        if (down)
            ofNotifyKeyPressed(k);
        else
            ofNotifyKeyReleased(k);
    }
    endIfAsked();
}

bool ofAppWebWindow::live() const {
    return !over && !ofLoopEnding();
}

void ofAppWebWindow::endIfAsked() {
    if (over || live())
        return;
    over = true;
    emscripten_cancel_main_loop();
    webWindowClose();
    ofEndLoop();
    char text[96];
    std::snprintf(text, sizeof text, "%s has ended.", ofProgramName());
    webWindowShowStatus(text);
}

// Kept in the cache, the page may be shown again as it was: no turns meanwhile, and no exit,
// which runs only when the page is left for good.
void ofAppWebWindow::pause() {
    if (over || paused || !loopTurn)
        return;
    paused = true;
    emscripten_pause_main_loop();
}

// The first turn's frame is long overdue, so the pacer starts its schedule afresh from it,
// with no catch-up frames; the chain carries on from where it was.
void ofAppWebWindow::resume() {
    if (!paused)
        return;
    paused = false;
    if (!over)
        emscripten_resume_main_loop();
}

// The loop goes on, taking input and moving the chain, with nothing drawn.
void ofAppWebWindow::contextLost() {
    gl.lose();
    contextGone = true;
    contextGoneFor = clock::duration{0};
}

// Every GL object went with the old context; the next frame draws the chain where it is now.
void ofAppWebWindow::contextRestored() {
    if (over || !contextGone)
        return;
    if (!gl.setup()) {
        if (!contextGoneSaid)
            ofSay("WebGL context lost: the browser gave it back, but it cannot draw");
        contextGoneSaid = true;
        return;
    }
    contextGone = false;
    if (contextGoneSaid)
        webWindowShowStatus("");
    contextGoneSaid = false;
}

void ofAppWebWindow::watchContext() {
    const clock::time_point now = this->now();
    const clock::duration gap = now - lastAnimationFrame;
    lastAnimationFrame = now;
    if (!contextGone || contextGoneSaid)
        return;
    contextGoneFor += std::min<clock::duration>(gap, longestSeenGap);
    if (contextGoneFor >= contextPatience) {
        ofSay("WebGL context lost: the browser has not given it back");
        contextGoneSaid = true;
    }
}
