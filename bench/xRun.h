// One run of a subject on the bench's X server: how it is started, what its swap log says and
// what the X server saw of it, phase by phase.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "harness.h"

// What the swapLog library preloaded into a subject wrote: when the first frame was shown,
// each swap, and each timed wait, in ns of the steady clock.
struct Swap {
    std::int64_t at, processCpu, threadCpu, instructions;
};
struct Wake {
    std::int64_t requested, returned;
};
struct SwapLog {
    std::int64_t shown = 0;
    std::vector<Swap> swaps;
    std::vector<Wake> wakes;
};

struct Phase {
    std::string name;
    std::int64_t begin = 0, end = 0;
    // CPU time of the program and of its wineserver at both ends, where recorded.
    std::int64_t cpuBegin = -1, cpuEnd = -1, serverCpuBegin = -1, serverCpuEnd = -1;
    long threads = -1; // the program's, at the end
};

struct Run {
    std::string subject;
    std::int64_t started = 0;
    std::vector<Phase> phases;
    SwapLog log;
    std::vector<std::int64_t> presented; // from the X server, for runs without a swap log
    rusage usage{};
};

// How a subject is started, and whether its swaps are logged from inside (swapLog preloaded)
// or seen from the X server.
struct Launch {
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string swapLog;    // empty: timed from the X server instead
    std::string winePrefix; // its wineserver's CPU time is counted too
};

// A native subject with swapLog preloaded.
Launch logged(const std::string& path, const std::string& shim, const std::string& logPath,
              const std::vector<std::string>& extraEnv = {});

struct Size {
    int width, height;
};

// When the X server reported new pixels in a window, as the bench received the reports: one
// per frame presented, whatever the program draws with. Read on a connection and a thread of
// its own, so that each report is taken, and the next one armed, as soon as it comes.
class Presentations {
  public:
    Presentations(const std::string& server, Window window);
    ~Presentations();
    Presentations(const Presentations&) = delete;
    Presentations& operator=(const Presentations&) = delete;

    // Stops before the window goes; the times so far, in ns of the steady clock.
    const std::vector<std::int64_t>& finish();

  private:
    void read();

    Display* const display;
    int eventBase = 0;
    Damage damage = 0;
    std::vector<std::int64_t> times;
    std::atomic<bool> stop{false};
    std::thread reader;
};

// The wineserver of a prefix: it serves every wait and message of the program's, so its CPU
// time is part of the program's cost. 0 if there is none.
pid_t wineserverOf(const std::string& prefix);

// Starts the subject, resizes its window if asked, keeps it still for a while, then (if asked)
// moves the pointer over it in circles, then ends it with Escape.
Run measure(e2e::XServer& x, const std::string& subject, const Launch& launch, bool withMotion,
            Size size = {200, 200});
