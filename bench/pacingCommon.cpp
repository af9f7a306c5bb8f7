/*
 * Times the phases of a measured run and turns what was recorded into figures. runPhases moves the
 * pointer and calls back at each phase's edges, where a caller can sample cpuTime. Afterwards
 * intervals reduces frame times to a rate and spreads through percentile and mean. A bad exit
 * throws by way of fail, while an unreadable clock or an empty list yields -1 or NAN.
 */
#include "pacingCommon.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    // Nearest rank, with no interpolation: for 10 values, p = 50 gives rank 5, index 4, the lower
    // of the middle two; p = 99 gives rank 10, the largest.
    const size_t rank =
        static_cast<size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values)
        sum += v;
    return values.empty() ? NAN : sum / static_cast<double>(values.size());
}

void runPhases(
    int cx, int cy, const std::function<void(int x, int y)>& move, bool withMotion,
    const std::function<void(const char* name, std::chrono::steady_clock::time_point at)>& begin,
    const std::function<void()>& end) {
    move(cx, cy);
    auto t = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::this_thread::sleep_until(t);
    begin("at rest", t);
    // Deadlines are advanced from the planned time, not from now, so late wake-ups don't add up.
    t += phaseLength;
    std::this_thread::sleep_until(t);
    end();
    if (!withMotion)
        return;
    begin("pointer moving", t);
    for (auto at = t; at < t + phaseLength; at += std::chrono::milliseconds(5)) {
        std::this_thread::sleep_until(at);
        // One turn per 2 s: at 0.5 s the angle is pi/2, which puts the pointer at (cx, cy + 60).
        const double angle = 2 * M_PI * std::chrono::duration<double>(at - t).count() / 2;
        move(cx + static_cast<int>(std::lround(60 * std::cos(angle))),
             cy + static_cast<int>(std::lround(60 * std::sin(angle))));
    }
    std::this_thread::sleep_until(t + phaseLength);
    end();
    move(cx, cy);
}

rusage endedCleanly(e2e::Process& program, const std::string& subject, const char* after) {
    const std::optional<int> status = program.waitExit(std::chrono::seconds(10));
    if (!status)
        fail(subject + " did not end " + after + " within 10 s");
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        fail(subject + " ended abnormally: " + e2e::describeStatus(*status) + "; " + program.err());
    return program.usage();
}

void fail(const std::string& message) {
    throw std::runtime_error(message);
}

std::int64_t cpuTime(pid_t pid) {
    clockid_t clock{};
    // Pid 0 would select the calling process's own clock, so it is refused first.
    timespec t{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

Intervals intervals(const std::vector<std::int64_t>& timesNs) {
    Intervals f;
    std::vector<double> deviations;
    for (size_t i = 1; i < timesNs.size(); ++i) {
        const double ms = static_cast<double>(timesNs[i] - timesNs[i - 1]) / 1e6;
        f.intervalsMs.push_back(ms);
        // Absolute, so that 17 ms and 23 ms count as 3 ms each instead of cancelling out.
        deviations.push_back(std::fabs(ms - periodNs / 1e6));
    }
    const double spanNs = static_cast<double>(timesNs.back() - timesNs.front());
    // Intervals, not timestamps: 501 times spanning 10 s make 50 fps.
    const double frames = static_cast<double>(timesNs.size() - 1);
    f.fps = frames / (spanNs / 1e9);
    f.medianMs = percentile(f.intervalsMs, 50);
    f.p99Ms = percentile(f.intervalsMs, 99);
    f.maxMs = *std::max_element(f.intervalsMs.begin(), f.intervalsMs.end());
    f.meanDevMs = mean(deviations);
    f.p99DevMs = percentile(deviations, 99);
    return f;
}

std::string fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}
