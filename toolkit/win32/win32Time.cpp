#include "win32Time.h"

#include <windows.h>

#include <optional>

// Older SDK headers lack it; Windows 10 1803 and later know it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Asked for only where the timer cannot be high-resolution; given back at exit.
struct TimerPeriod {
    TimerPeriod() { timeBeginPeriod(1); }
    ~TimerPeriod() { timeEndPeriod(1); }
    TimerPeriod(const TimerPeriod&) = delete;
    TimerPeriod& operator=(const TimerPeriod&) = delete;
};
// Static, not the timer's: the window that holds it is never destroyed, and this must be given
// back when the process ends.
std::optional<TimerPeriod> timerPeriod;

} // namespace

std::chrono::steady_clock::time_point win32Now() {
    static const long long frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const long long ticks = counter.QuadPart;
    const std::chrono::nanoseconds since(ticks / frequency * 1000000000 +
                                         ticks % frequency * 1000000000 / frequency);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(since));
}

void Win32Timer::open() {
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                   TIMER_ALL_ACCESS);
    if (timer)
        return;
    // Before Windows 10 1803 the flag is refused, and a plain timer keeps to the system's
    // timer period, 15.6 ms unless asked for finer.
    timerPeriod.emplace();
    timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

void Win32Timer::sleepUntil(time_point deadline, void* wake) const {
    wait(deadline, wake, false);
}

void Win32Timer::waitForMessages(time_point deadline, void* wake) const {
    wait(deadline, wake, true);
}

void Win32Timer::wait(time_point deadline, void* wake, bool forMessages) const {
    const auto left = deadline - win32Now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return;
    // The deadline is absolute on the loop's clock; the timer gets what remains of it, in its
    // 100 ns units, rounded up so as never to wake early.
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    LARGE_INTEGER due;
    due.QuadPart = -((ns + 99) / 100);
    HANDLE handles[2];
    DWORD count = 0;
    DWORD timeout = INFINITE;
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        handles[count++] = timer;
    else
        timeout = static_cast<DWORD>((ns + 999999) / 1000000); // no timer: a coarse wait
    if (wake)
        handles[count++] = wake;
    if (forMessages)
        MsgWaitForMultipleObjectsEx(count, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    else if (count > 0)
        WaitForMultipleObjects(count, handles, FALSE, timeout);
    else
        Sleep(timeout);
}
