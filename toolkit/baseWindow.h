#pragma once

#include <chrono>

#include "fault.h"
#include "graphics.h"

// The seam between the toolkit's core and a window system. Each platform implements it once, in
// a class that holds its own handles and nothing else; the core (window.cpp, input.cpp,
// graphics.cpp) keeps the window's state: its size, frame number, the button a drag names, the
// drawing style, the pacer and the loop.
//
// The core calls, on the program's only thread:
//   setupOpenGL   once, from ofSetupOpenGL: opens the window and makes its GL context current,
//                 or says why not through ofFault or ofFail (fault.h). Reports the size it opened
//                 at through ofStoreWindowSize. The window is not shown yet.
//   showWindow    once the app's setup and first update have run, before the loop: shows the
//                 window for the first time, at the size the app asked for since, so that no
//                 window manager ever sees it at the size it was opened at.
//   pollEvents    at each turn of the loop: hands every event the window system had queued when
//                 the poll began to the core, in order, without blocking (those that come while
//                 it runs may wait for the next), and does what the platform does once a turn
//                 (answers a window manager's ping, flushes its requests). Wayland reads its
//                 socket to the end here, and delivers a held key's repeats due by now, all of
//                 them and in order: its compositor leaves key repeat to the client. Windows
//                 stops at the first message stamped after the poll began: Wine makes a new
//                 message of the mouse's motions at each look, and would never let it end.
//   sleepUntil    while the window can be seen and no frame is due: blocks until the deadline
//                 (on now's clock) has passed or a request to end has come (process.h), and
//                 wakes for nothing the window system sends: input, pings and the compositor's
//                 answers wait for the next frame's poll, as the frame is their first chance to
//                 be seen; nor for a key's repeat, which waits for the poll too. Flushes what the
//                 platform has still to send first, as far as the connection takes it now.
//   waitEvents    while the window cannot be seen: blocks until an event is pending, the
//                 deadline has passed, or a request to end has come, so that a window shown
//                 again draws without waiting out the deadline. Wayland's flushes its requests
//                 first, and wakes too when a connection too full to take them drains.
//   swapBuffers   after each frame is drawn, and only while the window can be seen.
//   setWindowShape, setVerticalSync   when the app asks.
//   now           the clock frames are paced by.
//   renderer      what the frame and the app draw with.
//   runLoop       once, from ofRunApp: runs the turns until one returns false, then returns. A
//                 browser owns its page's loop: there the turns are handed to it and runLoop
//                 never returns; the platform calls ofEndLoop once the loop has ended for good.
// None of these is called once the display is lost (ofLoseDisplay). Once a fault has been met
// (ofFault), the loop ends with the turn it was met in, and neither that turn nor the app's exit
// calls showWindow, swapBuffers, renderer, setWindowShape or setVerticalSync.
//
// A platform hands the core what happens, and nothing else:
//   input through input.h's ofNotify calls, the window's size through ofNotifyWindowResized
//   (the app is told) or ofStoreWindowSize (it is not), whether it can be seen through
//   ofSetWindowVisible, the close button through ofNotifyWindowClosed; faults through fault.h's
//   ofFault, which returns, so that the core ends the program once the platform's call has
//   returned. It never runs the app's exit itself, nor ends the program from inside a callback of
//   its window system, but for the two endings below that cannot wait.
//
// Where platforms differ in what an app sees, freeglut's numbers on X are the reference (kept in
// glutKeys.h): every platform, X's own included, gives the same key codes, buttons, wheel
// notches, positions and sizes as freeglut did. Positions and
// sizes are in the desktop's units (input.h's ofUnitsOf) at every scale; drawing is in device
// pixels, at the scale windowScale.h's ofWindowScale gives from the desktop's and the work area's.
class ofAppBaseWindow {
  public:
    using clock = std::chrono::steady_clock;

    virtual ~ofAppBaseWindow() = default;

    virtual void setupOpenGL(int width, int height, int screenMode) = 0;
    virtual void showWindow() = 0;
    virtual void pollEvents() = 0;
    virtual void sleepUntil(clock::time_point deadline) = 0;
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

// Whether anyone can see the window now: minimised, unmapped, covered, on a workspace not shown
// or suspended by the compositor, it cannot. The core draws frames only while it can; until
// then each frame's turn keeps the clock and runs the app's update, and events are delivered.
// Can be seen until the platform says otherwise.
void ofSetWindowVisible(bool visible);

// For a platform whose loop never returns (a browser's): the loop has ended for good, on an
// ofExit, a request from outside, or the page going away. The app's exit runs, once.
void ofEndLoop();
// Whether the loop is to end after the current event or frame: an ofExit, a request from
// outside, or a fault.
bool ofLoopEnding();

// The connection to the display broke. Exit handling at process end would reach the display
// through it, so this says so, runs the app's exit with the seam's calls and drawing turned away
// from the broken connection, and ends the process at once with status 1, from wherever it is
// called: nothing is left to wait for on a broken connection.
[[noreturn]] void ofLoseDisplay(const char* format, ...) OF_PRINTF_LIKE;
bool ofDisplayLost();

// Ends the program as a request from outside asks (process.h: a signal, a console's control
// event): the app's exit, then the ending the request asks for, within the ending's bound. The
// loop ends every such request through it once the turn that heard of it is over; a platform
// calls it where it is only for a request that cannot wait for that turn, the session ending
// on Windows, which ends the process as soon as the window procedure answers.
[[noreturn]] void ofEndAtOnce();
