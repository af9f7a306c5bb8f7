#pragma once

// Requests from outside the program to end it: signals on Linux, console control events on
// Windows. Each platform catches them its own way; the frame loop only asks whether one came.

// Starts catching them, on the thread that runs the loop.
void ofCatchEndingRequests();
bool ofEndingRequested();
// Ends the process the way the request would have ended it had it not been caught. Exit
// handling must have run already.
[[noreturn]] void ofEndAsRequested();
