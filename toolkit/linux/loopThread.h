#pragma once

#include <chrono>
#include <poll.h>

// How the Linux windows keep the thread that runs the loop: the driver's threads, its timer
// slack, and how it sleeps to each frame's deadline.

// For this scene llvmpipe, Mesa's software rasteriser, would wake a worker thread per core
// every frame, which costs a few times what the drawing does, at any window size. It reads
// the variable when it creates its screen, before the first context. A user's own setting,
// even an empty one, is the user's; hardware drivers do not read it. True if it was set here.
bool limitRasteriserThreads();
// Once the first context is made: the environment as the user left it, for programs this one
// starts.
void restoreRasteriserThreads();

// Once the driver has started its threads: timer slack for this thread alone, and the leak
// check at process end before the driver tears itself down.
void settleLoopThread();

// Waits until the socket is ready for socket.events, the deadline passes or a request to end
// comes; socket.revents says which. A deadline already passed returns at once, revents 0.
void waitOnSocket(pollfd& socket, std::chrono::steady_clock::time_point deadline);
