#pragma once

#include "baseWindow.h"
#include "pacing.h"

class ofBaseApp;

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

// The state the core keeps for the window that is open, afresh for each ofSetupOpenGL.
struct ofWindowState {
    ofFramePacer pacer;
    unsigned long frameNum = 0;
    bool exitRequested = false;
    // Whether anyone can see the window, as its platform last said: frames are drawn only then.
    bool visible = true;
    int width = 0;
    int height = 0;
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
// What the app draws with now: nothing without a window, nor once its display is lost or a
// fault has been met.
ofRenderer* ofGetRenderer();
// For loop drivers and their tests to read; platforms change it only through the seam's calls.
ofWindowState& ofGetWindowState();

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
// destroyed), arranges exit handling at process end, then runs setup and update, then shows
// the window.
void ofStartApp(ofBaseApp* app);
// One turn of the loop: pending events, then a frame if one is due, else a wait for the
// next event or deadline. Returns false once the loop should end.
bool ofLoopOnce();
void ofDrawFrame();
// A frame's turn while the window cannot be seen: the clock moves on and the app's update runs,
// but nothing is drawn, cleared or swapped, so that the chain waits where it was.
void ofSkipFrame();
// The app's exit, then its destruction; runs at most once per app.
void ofExitApp();
