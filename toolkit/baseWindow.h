#pragma once

#include <chrono>

#include "graphics.h"

// The seam between the toolkit's core and a window system. Each platform implements it once, in
// a class that holds its own handles and nothing else; the core (window.cpp, input.cpp,
// graphics.cpp) keeps the window's state: its size, frame number, held buttons, drawing style,
// pacer and loop.
//
// The core calls, on the program's only thread:
//   setupOpenGL   once, from ofSetupOpenGL: opens the window and makes its GL context current,
//                 or ends the program through ofFail (fault.h). Reports the size it opened at
//                 through ofStoreWindowSize.
//   pollEvents    at each turn of the loop: hands every event already pending to the core,
//                 without blocking.
//   waitEvents    when no frame is due: blocks until an event is pending, the deadline (on now's
//                 clock) has passed, or a request to end has come (process.h).
//   swapBuffers   after each frame is drawn.
//   setWindowShape, setVerticalSync   when the app asks.
//   now           the clock frames are paced by.
//   renderer      what the frame and the app draw with.
//   runLoop       once, from ofRunApp: runs the turns until one returns false, then returns. A
//                 browser owns its page's loop: there the turns are handed to it and runLoop
//                 never returns; the platform calls ofEndLoop once the loop has ended for good.
// None of these is called once the display is lost (ofLoseDisplay).
//
// A platform hands the core what happens, and nothing else:
//   input through input.h's ofNotify calls, the window's size through ofNotifyWindowResized
//   (the app is told) or ofStoreWindowSize (it is not), the close button through
//   ofNotifyWindowClosed; faults through fault.h. It never runs the app's exit itself.
//
// Where platforms differ in what an app sees, X (freeglut on Linux) is the reference: the others
// give the same key codes, buttons, wheel notches, positions and sizes as it does.
class ofAppBaseWindow {
  public:
    using clock = std::chrono::steady_clock;

    virtual ~ofAppBaseWindow() = default;

    virtual void setupOpenGL(int width, int height, int screenMode) = 0;
    virtual void pollEvents() = 0;
    virtual void waitEvents(clock::time_point deadline) = 0;
    virtual void swapBuffers() = 0;
    virtual void setWindowShape(int width, int height) = 0;
    virtual void setVerticalSync(bool on) = 0;
    virtual clock::time_point now() const { return clock::now(); }
    virtual ofRenderer& renderer() = 0;
    virtual void runLoop(bool (*turn)()) {
        while (turn()) {
        }
    }
};

// The size the window has now, in the app's units, where the app need not hear of it: as the
// window opens, and as the app's own request is taken. ofNotifyWindowResized stores it too.
void ofStoreWindowSize(int width, int height);

// For a platform whose loop never returns (a browser's): the loop has ended for good, on an
// ofExit, a request from outside, or the page going away. The app's exit runs, once.
void ofEndLoop();
// Whether the loop is to end after the current event or frame: an ofExit, or a request from
// outside.
bool ofLoopEnding();
