#pragma once

// What each platform says of the process itself: its name, and requests from outside to end
// it (signals on Linux, console control events on Windows, the page going away in a browser).
// Each platform catches them its own way; the frame loop only asks whether one came.

// The program's name, as its messages begin with it and its window is known by.
const char* ofProgramName();

// Starts catching requests to end, on the thread that runs the loop.
void ofCatchEndingRequests();
bool ofEndingRequested();
// Ends the process the way the request would have ended it had it not been caught. Exit
// handling must have run already.
[[noreturn]] void ofEndAsRequested();
