// What the frame pacing drivers, on X and on Wayland, measure and print alike: the pacing of
// frame intervals, a process's CPU time and threads, and the Markdown tables.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

// The frame period the programs keep to.
constexpr std::int64_t periodNs = 20000000;

// NAN for no values.
double percentile(std::vector<double> values, double p);
double mean(const std::vector<double>& values);

// A started child process, killed if still running when this goes.
class Child {
  public:
    explicit Child(pid_t pid) : pid(pid) {}
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool running();
    // The wait status once ended, or -1 if still running at the deadline.
    int waitExit(std::chrono::steady_clock::duration timeout);

    const pid_t pid;
    bool ended = false;
    int status = 0;
    rusage usage{};
};

// CPU time a process has used so far, in ns; -1 once it cannot be read.
std::int64_t cpuTime(pid_t pid);
// Threads of a running process, or -1 if it cannot be read.
long threadCount(pid_t pid);

// How evenly frames came, against the period.
struct Intervals {
    double fps = 0, medianMs = 0, p99Ms = 0, maxMs = 0, meanDevMs = 0, p99DevMs = 0;
    std::vector<double> intervalsMs;
};

// Of frames at these times in ns, two or more.
Intervals intervals(const std::vector<std::int64_t>& timesNs);

std::string fixed(double v, int decimals);

// Markdown tables with a column for each run and phase, figures of type F.
template <typename F> using Columns = std::vector<std::pair<std::string, F>>;

template <typename F> void printTableHead(const char* title, const Columns<F>& columns) {
    std::printf("| %s |", title);
    for (const auto& column : columns)
        std::printf(" %s |", column.first.c_str());
    std::printf("\n|---|");
    for (size_t i = 0; i < columns.size(); ++i)
        std::printf("---|");
    std::printf("\n");
}

template <typename F, typename Value>
void printTableRow(const Columns<F>& columns, const char* label, Value value) {
    std::printf("| %s |", label);
    for (const auto& column : columns)
        std::printf(" %s |", value(column.second).c_str());
    std::printf("\n");
}

// The rows of every table that come from Intervals, F being one.
template <typename F> void printIntervalRows(const Columns<F>& columns) {
    printTableRow(columns, "mean fps", [](const Intervals& f) { return fixed(f.fps, 3); });
    printTableRow(columns, "frame interval median / p99 / max (ms)", [](const Intervals& f) {
        return fixed(f.medianMs, 2) + " / " + fixed(f.p99Ms, 2) + " / " + fixed(f.maxMs, 2);
    });
    printTableRow(columns, "abs(interval - 20 ms) mean / p99 (ms)", [](const Intervals& f) {
        return fixed(f.meanDevMs, 3) + " / " + fixed(f.p99DevMs, 3);
    });
}
