// What the frame pacing drivers, on X and on Wayland, measure and print alike: the pacing of
// frame intervals, a process's CPU time, and the Markdown tables.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "harness.h"

// The frame period the programs keep to.
constexpr std::int64_t periodNs = 20000000;
// How long each phase of a run is measured.
constexpr std::chrono::seconds phaseLength(10);

// The phases of a run, the pointer moved to (cx, cy) first: "at rest" from a second on, when
// the start-up frames are over; then, with motion, "pointer moving" in circles of 60 pixels
// around it, one every 2 s, 200 motion events a second (more than a common mouse reports),
// and back. begin is called at each phase's start, with its time, and end at its end.
void runPhases(
    int cx, int cy, const std::function<void(int x, int y)>& move, bool withMotion,
    const std::function<void(const char* name, std::chrono::steady_clock::time_point at)>& begin,
    const std::function<void()>& end);

// A program measured, and the name of its files in OUTDIR.
struct Subject {
    std::string name, path, file;
    std::vector<std::string> env;
};

// NAN for no values.
double percentile(std::vector<double> values, double p);
double mean(const std::vector<double>& values);

// Ends the measurement: the driver's main says why, and the probes end what they started.
[[noreturn]] void fail(const std::string& message);

// What the subject used, once it has ended with status 0 within 10 s of what should end it
// (`after`, for the failure).
rusage endedCleanly(e2e::Process& program, const std::string& subject, const char* after);

// CPU time a process has used so far, in ns; -1 once it cannot be read.
std::int64_t cpuTime(pid_t pid);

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
