#pragma once

#include <chrono>

#include "graphics.h"
#include "pacing.h"

class ofBaseApp;

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

// The seam to the window system: the Wayland or the GLUT window on Linux, the Win32 one on
// Windows, a canvas in the browser; a test window can stand in. The data below the virtuals is the
// loop's state for this window.
class ofAppBaseWindow {
  public:
    using clock = std::chrono::steady_clock;

    virtual ~ofAppBaseWindow() = default;

    // Opens the window and its GL context, or ends the process with a message on stderr.
    virtual void setupOpenGL(int width, int height, int screenMode) = 0;
    // Delivers every event already pending, without blocking.
    virtual void pollEvents() = 0;
    // Blocks until an event is pending or the deadline has passed.
    virtual void waitEvents(clock::time_point deadline) = 0;
    virtual void swapBuffers() = 0;
    virtual void setWindowShape(int width, int height) = 0;
    virtual void setVerticalSync(bool on) = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // The clock the loop paces frames by, and waitEvents' deadlines are on.
    virtual clock::time_point now() const { return clock::now(); }
    virtual ofRenderer& renderer() = 0;
    // Runs the loop's turns until one returns false. A browser owns its page's loop, so its
    // window hands the turns to it instead and never returns.
    virtual void runLoop(bool (*turn)()) {
        while (turn()) {
        }
    }

    ofFramePacer pacer;
    ofStyle style;
    unsigned long frameNum = 0;
    int heldButton = 0;
    bool exitRequested = false;
};

void ofSetupOpenGL(ofAppBaseWindow* window, int width, int height, int screenMode);
// Takes ownership of app, runs its setup and update, then the frame loop. Never returns:
// Escape or closing the window ends the process with status 0; a request from outside (SIGINT,
// SIGTERM or SIGHUP on Linux; Ctrl-C, Ctrl-Break, closing the console, logoff or shutdown on
// Windows) ends it the way that request ends a process. Either way the app's exit runs once
// first.
[[noreturn]] void ofRunApp(ofBaseApp* app);

ofAppBaseWindow* ofGetWindowPtr();
ofBaseApp* ofGetAppPtr();

void ofSetWindowShape(int width, int height);
int ofGetWidth();
int ofGetHeight();
void ofSetFrameRate(int fps);
void ofSetVerticalSync(bool on);
unsigned long ofGetFrameNum();
// Ends the loop after the current event or frame.
void ofExit();

// ofRunApp in its parts, so that a test window can drive the loop turn by turn.
// Makes app current and owned by the toolkit (a previous app gets its exit and is
// destroyed), arranges exit handling at process end, then runs setup and update.
void ofStartApp(ofBaseApp* app);
// One turn of the loop: pending events, then a frame if one is due, else a wait for the
// next event or deadline. Returns false once the loop should end.
bool ofLoopOnce();
void ofDrawFrame();
// The app's exit, then its destruction; runs at most once per app.
void ofExitApp();
