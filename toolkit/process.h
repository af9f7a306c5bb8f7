#pragma once

// What each platform says of the process itself: its name, requests from outside to end it
// (signals on Linux, console control events on Windows, the page going away in a browser), and
// the bound on its ending. Each platform catches them its own way; the frame loop only asks
// whether one came.

// The program's name, as its messages begin with it and its window is known by.
const char* ofProgramName();

// The process's environment as the drivers it loads read it.
bool ofEnvironmentHas(const char* name);
// A null value unsets it.
void ofSetEnvironment(const char* name, const char* value);

// Starts catching requests to end, on the thread that runs the loop.
void ofCatchEndingRequests();
bool ofEndingRequested();
// Ends the process the way the request would have ended it had it not been caught. Exit
// handling must have run already.
[[noreturn]] void ofEndAsRequested();

// For ofBoundEnding: the status a request from outside ends the process with.
constexpr int OF_STATUS_AS_REQUESTED = -1;
// The process has decided to end: from now on it is over within 5 s, whatever exit handling
// (the app's, a driver's, a library's) does or waits for. Past that, it says so in one line
// and ends at once with `status`. Works while the loop's thread is blocked in a library; costs
// nothing until called. Only the first call counts.
void ofBoundEnding(int status);
