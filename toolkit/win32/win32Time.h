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
    using time_point = std::chrono::steady_clock::time_point;

    void open();
    // Until the deadline, on win32Now's clock, passes or the event `wake` (if any) is set.
    // Messages queued meanwhile, input and those sent from other threads alike, wait for the
    // next PeekMessage.
    void sleepUntil(time_point deadline, void* wake) const;
    // The same, or until a message is queued for the thread.
    void waitForMessages(time_point deadline, void* wake) const;

  private:
    void wait(time_point deadline, void* wake, bool forMessages) const;

    void* timer = nullptr;
};
