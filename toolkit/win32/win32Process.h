#pragma once

// What the window's waits need of win32Process.cpp.

// An event set once a request to end has come (a console control event), for the loop's sleep,
// which waits for no message, to wake for too. Null until ofCatchEndingRequests has run.
void* win32EndingRequest();
