/*
 * Reduces a run to the numbers of its tables and plot. figures works from the swap log and seen
 * from the X server's presentation times; both keep the frames inside one phase and share the
 * interval statistics of their base, Intervals. overruns instead indexes the swaps of the whole
 * log, whatever their phase. The print and histogram functions take finished results and measure
 * nothing.
 */
#include "xFigures.h"

#include <algorithm>
#include <cmath>
#include <fstream>

Figures figures(const Run& run, const Phase& phase) {
    std::vector<Swap> in;
    // The phase is half open: a swap exactly at its end is not counted.
    for (const Swap& s : run.log.swaps)
        if (s.at >= phase.begin && s.at < phase.end)
            in.push_back(s);
    Figures f;
    f.frames = static_cast<int>(in.size());
    f.threads = phase.threads;
    f.startMs = static_cast<double>(run.log.shown - run.started) / 1e6;
    if (in.size() < 2)
        fail(run.subject + " drew fewer than two frames " + phase.name);
    std::vector<std::int64_t> at;
    for (const Swap& s : in)
        at.push_back(s.at);
    // Assigns the base part alone, so the fields set above keep their values.
    static_cast<Intervals&>(f) = intervals(at);
    const double spanNs = static_cast<double>(in.back().at - in.front().at);
    // The counters are stamped on the swaps, so the difference between first and last covers one
    // frame fewer than there are swaps: 51 swaps bound 50 frames.
    const double frames = static_cast<double>(in.size() - 1);
    std::vector<double> lateness;
    // A wait belongs to the phase it returned in, even if it was requested before that phase
    // began.
    for (const Wake& w : run.log.wakes)
        if (w.returned >= phase.begin && w.returned < phase.end)
            lateness.push_back(static_cast<double>(w.returned - w.requested) / 1e3);
    f.wakeMedianUs = percentile(lateness, 50);
    f.wakeP99Us = percentile(lateness, 99);
    const double cpuNs = static_cast<double>(in.back().processCpu - in.front().processCpu);
    f.cpuPerFrameUs = cpuNs / frames / 1e3;
    f.corePercent = 100 * cpuNs / spanNs;
    f.mainCpuPerFrameUs =
        static_cast<double>(in.back().threadCpu - in.front().threadCpu) / frames / 1e3;
    // A negative count on the first swap leaves the figure at its NaN default.
    if (in.front().instructions >= 0)
        f.mainInstructionsPerFrame =
            static_cast<double>(in.back().instructions - in.front().instructions) / frames;
    return f;
}

Seen seen(const Run& run, const Phase& phase) {
    std::vector<std::int64_t> in;
    for (const std::int64_t at : run.presented)
        if (at >= phase.begin && at < phase.end)
            in.push_back(at);
    if (in.size() < 2)
        fail(run.subject + " presented fewer than two frames " + phase.name);
    Seen f;
    f.frames = static_cast<int>(in.size());
    f.threads = phase.threads;
    static_cast<Intervals&>(f) = intervals(in);
    // Each frame against the 20 ms grid of its stretch, through the least late frame there:
    // how much later than its slot it came, which bounds how late the loop woke for it
    // (drawing and presenting time varies too). After a frame that ran past the next deadline
    // the schedule starts afresh, on another grid: a stretch ends at an interval of 1.5
    // periods or more.
    std::vector<double> lateness;
    for (size_t first = 0; first < in.size();) {
        size_t end = first + 1;
        // Doubling the interval keeps the 1.5 in integers: with a 20 ms period, 29 ms gives 58 <
        // 60 and stays in the stretch, while 30 ms gives 60 and starts the next one.
        while (end < in.size() && (in[end] - in[end - 1]) * 2 < periodNs * 3)
            ++end;
        std::vector<double> offsets;
        for (size_t i = first; i < end; ++i) {
            const std::int64_t since = in[i] - in[first];
            // Adding half a period rounds to the nearest slot. A frame 41 ms after the first gets
            // slot 51 / 20 = 2 and offset 1 ms; one at 39 ms also gets slot 2, with offset -1 ms.
            const std::int64_t slot = (since + periodNs / 2) / periodNs;
            offsets.push_back(static_cast<double>(since - slot * periodNs) / 1e6);
        }
        // The first frame may itself be late, so the least offset is the zero: offsets 0, 1 and -1
        // become lateness 1, 2 and 0. A stretch of a single frame adds one zero.
        const double least = *std::min_element(offsets.begin(), offsets.end());
        for (const double offset : offsets)
            lateness.push_back(offset - least);
        first = end;
    }
    f.lateMedianMs = percentile(lateness, 50);
    f.lateP99Ms = percentile(lateness, 99);
    const double phaseNs = static_cast<double>(phase.end - phase.begin);
    const double cpuNs = static_cast<double>(phase.cpuEnd - phase.cpuBegin);
    // Divided by all the frames, not one fewer as in figures: here the CPU time was read at the
    // ends of the phase, not at frames.
    f.cpuPerFrameUs = cpuNs / static_cast<double>(in.size()) / 1e3;
    f.corePercent = 100 * cpuNs / phaseNs;
    if (phase.serverCpuBegin >= 0 && phase.serverCpuEnd >= 0)
        f.serverCorePercent =
            100 * static_cast<double>(phase.serverCpuEnd - phase.serverCpuBegin) / phaseNs;
    return f;
}

void writeHistogram(const std::string& path, const std::vector<const Figures*>& series) {
    constexpr int bins = 200;
    std::vector<std::vector<int>> counts(series.size(), std::vector<int>(bins));
    // Clamped before the cast, since a negative double has no defined conversion to size_t. 20.25
    // ms gives 102.5, so bin 102, whose row is labelled with its middle, 10 + 10.2 + 0.05 = 20.25.
    for (size_t i = 0; i < series.size(); ++i)
        for (const double ms : series[i]->intervalsMs)
            ++counts[i][static_cast<size_t>(std::clamp((ms - 10) / 0.1, 0.0, bins - 1.0))];
    std::ofstream out(path);
    for (int bin = 0; bin < bins; ++bin) {
        out << 10 + 0.1 * bin + 0.05;
        for (const auto& column : counts)
            out << ' ' << column[static_cast<size_t>(bin)];
        out << '\n';
    }
    // A failed open shows up here too, as the stream stays in its failed state.
    if (!out)
        fail("cannot write " + path);
}

// With every = 100, interval(100) spans the first held-back frame, 101 is the first after it and
// 101 to 110 are the ten searched. every must be above zero, as the loop steps by it, and above 10
// to keep the next held-back frame out of those ten. The loop bound skips a held-back frame
// without ten swaps after it.
Overruns overruns(const Run& run, size_t every) {
    const auto& s = run.log.swaps;
    Overruns o;
    auto interval = [&](size_t i) { return static_cast<double>(s[i].at - s[i - 1].at) / 1e6; };
    for (size_t slow = every; slow + 10 < s.size(); slow += every) {
        ++o.count;
        o.spanningMs = std::max(o.spanningMs, interval(slow));
        o.firstAfterMs = std::min(o.firstAfterMs, interval(slow + 1));
        for (size_t i = slow + 1; i <= slow + 10; ++i)
            o.shortestAfterMs = std::min(o.shortestAfterMs, interval(i));
    }
    if (o.count == 0)
        fail(run.subject + " drew too few frames to hold any back");
    return o;
}

void printFigures(const char* title, const Columns<Figures>& columns) {
    const auto row = [&](const char* label, auto value) { printTableRow(columns, label, value); };
    printTableHead(title, columns);
    row("frames drawn", [](const Figures& f) { return std::to_string(f.frames); });
    printIntervalRows(columns);
    row("wake-up lateness median / p99 (ms)", [](const Figures& f) {
        // Held in microseconds, shown in milliseconds.
        return fixed(f.wakeMedianUs / 1e3, 3) + " / " + fixed(f.wakeP99Us / 1e3, 3);
    });
    row("CPU per frame, whole process (us)",
        [](const Figures& f) { return fixed(f.cpuPerFrameUs, 0); });
    row("CPU per frame, main thread (us)",
        [](const Figures& f) { return fixed(f.mainCpuPerFrameUs, 0); });
    row("CPU, % of one core", [](const Figures& f) { return fixed(f.corePercent, 2); });
    row("threads", [](const Figures& f) { return std::to_string(f.threads); });
    row("start to first frame shown (ms)", [](const Figures& f) { return fixed(f.startMs, 1); });
}
