// The figures of runs on X: pacing and cost from the swap log, or as the X server saw the
// frames presented; the recovery from frames held back; the histogram for the plot.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "pacingCommon.h"
#include "xRun.h"

struct Figures : Intervals {
    int frames = 0;
    double wakeMedianUs = 0, wakeP99Us = 0, cpuPerFrameUs = 0, corePercent = 0,
           mainCpuPerFrameUs = 0, mainInstructionsPerFrame = NAN, startMs = 0;
    long threads = -1;
};

// From the swap log, over the phase.
Figures figures(const Run& run, const Phase& phase);

// A run timed from the X server: when frames were presented, and the CPU time the program
// (and its wineserver) used over the phase.
struct Seen : Intervals {
    int frames = 0;
    double lateMedianMs = 0, lateP99Ms = 0, cpuPerFrameUs = 0, corePercent = 0,
           serverCorePercent = NAN;
    long threads = -1;
};

Seen seen(const Run& run, const Phase& phase);

// One row per 0.1 ms bin from 10 to 30 ms, one column of counts per series; intervals
// outside the range fall into the end bins.
void writeHistogram(const std::string& path, const std::vector<const Figures*>& series);

// How the schedule recovers from frames held back on purpose.
struct Overruns {
    int count = 0;
    double spanningMs = 0;        // the longest interval across a held-back frame
    double firstAfterMs = 1e9;    // the shortest interval straight after one
    double shortestAfterMs = 1e9; // the shortest of the ten intervals after each
};

// Of a run whose every nth frame was held back.
Overruns overruns(const Run& run, size_t every);

void printFigures(const char* title, const Columns<Figures>& columns);
