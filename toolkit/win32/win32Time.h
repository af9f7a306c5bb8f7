#pragma once

#include <chrono>

// The frame loop's clock and its timed waits on Windows.

// The performance counter, on steady_clock's time points: the standard library's steady clock
// here is the system time, which is neither steady nor finer than the scheduler's tick.
std::chrono::steady_clock::time_point win32Now();

// A high-resolution waitable timer where Windows has one (10 1803 on), else a plain one with the
// system's timer period made 1 ms for as long as the process runs.
class Win32Timer {
  public:
    void open();
    // Until a message is queued for the thread or the deadline, on win32Now's clock, passes.
    void waitForMessages(std::chrono::steady_clock::time_point deadline) const;

  private:
    void* timer = nullptr;
};
