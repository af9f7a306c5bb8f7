#pragma once

#include <chrono>
#include <poll.h>

// How the Linux windows keep the thread that runs the loop: its timer slack, the leak check
// before the driver's teardown, and how it sleeps to each frame's deadline.

// Called once the driver has started its threads, as each applies to this thread alone, or
// must come after the driver's own exit handling is registered.
// The kernel's default timer slack, 50 us, would be added to every frame's wake-up.
void linuxTightenTimerSlack();
// The leak check at process end, before the driver tears itself down (sanitizer build only).
void linuxCheckLeaksBeforeTeardown();

// Sleeps until the deadline passes or a request to end comes, and for nothing else.
void linuxSleepUntil(std::chrono::steady_clock::time_point deadline);
// Waits until the socket is ready for socket.events, the deadline passes or a request to end
// comes; socket.revents says which. A deadline already passed returns at once, revents 0.
void linuxWaitOnSocket(pollfd& socket, std::chrono::steady_clock::time_point deadline);
// The same for several sockets, each one's revents saying whether it is ready.
void linuxWaitOnSockets(pollfd* sockets, nfds_t count,
                        std::chrono::steady_clock::time_point deadline);
