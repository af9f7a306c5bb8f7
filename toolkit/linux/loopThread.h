#pragma once

#include <chrono>
#include <poll.h>

// How the Linux windows keep the thread that runs the loop: its timer slack, the leak check
// before the driver's teardown, and how it sleeps to each frame's deadline.

// Once the driver has started its threads: timer slack for this thread alone, and the leak
// check at process end before the driver tears itself down.
void linuxSettleLoopThread();

// Sleeps until the deadline passes or a request to end comes, and for nothing else.
void linuxSleepUntil(std::chrono::steady_clock::time_point deadline);
// Waits until the socket is ready for socket.events, the deadline passes or a request to end
// comes; socket.revents says which. A deadline already passed returns at once, revents 0.
void linuxWaitOnSocket(pollfd& socket, std::chrono::steady_clock::time_point deadline);
// The same for several sockets, each one's revents saying whether it is ready.
void linuxWaitOnSockets(pollfd* sockets, nfds_t count,
                        std::chrono::steady_clock::time_point deadline);
