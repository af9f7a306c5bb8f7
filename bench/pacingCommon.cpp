#include "pacingCommon.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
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

Child::~Child() {
    if (running()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool Child::running() {
    if (!ended && wait4(pid, &status, WNOHANG, &usage) == pid)
        ended = true;
    return !ended;
}

int Child::waitExit(std::chrono::steady_clock::duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ended ? status : -1;
}

std::int64_t cpuTime(pid_t pid) {
    clockid_t clock{};
    timespec t{};
    if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

long threadCount(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            return std::stol(line.substr(8));
    return -1;
}

Intervals intervals(const std::vector<std::int64_t>& timesNs) {
    Intervals f;
    std::vector<double> deviations;
    for (size_t i = 1; i < timesNs.size(); ++i) {
        const double ms = static_cast<double>(timesNs[i] - timesNs[i - 1]) / 1e6;
        f.intervalsMs.push_back(ms);
        deviations.push_back(std::fabs(ms - periodNs / 1e6));
    }
    const double spanNs = static_cast<double>(timesNs.back() - timesNs.front());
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
