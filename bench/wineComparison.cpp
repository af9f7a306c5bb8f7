/*
 * Runs the native program and then the Windows executable under Wine through the same measurement
 * and prints them side by side. Neither launch names a swap log, so measure takes the presentation
 * times from the X server, and seen turns each phase of a run into one column. The raw times are
 * written out before the table is printed.
 */
#include "wineComparison.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

#include "xFigures.h"

void compareWithWine(e2e::XServer& x, const std::string& program, const std::string& wine,
                     const std::string& exe, const std::string& prefix, const std::string& out) {
    const Run native = measure(x, "springchain", {{program}, {}, "", ""}, true);
    // The host's driver reads the environment Wine is started with, which the Windows build
    // cannot change: set there, as a user under Wine would.
    const Run windows = measure(
        x, "springchain.exe under Wine, LP_NUM_THREADS=0",
        {{wine, exe}, {"WINEPREFIX=" + prefix, "WINEDEBUG=-all", "LP_NUM_THREADS=0"}, "", prefix},
        true);
    std::vector<std::pair<std::string, Seen>> columns;
    // One column per phase, the native run's first.
    for (const Run* run : {&native, &windows})
        for (const Phase& phase : run->phases)
            columns.emplace_back(run->subject + ", " + phase.name, seen(*run, phase));
    // These are the times of the whole run, not cut to its phases: frames outside them are in the
    // files, though seen leaves them out of the table.
    for (const auto& [run, file] : {std::pair(&native, "/native.dat"), {&windows, "/wine.dat"}}) {
        std::ofstream times(out + file);
        for (const std::int64_t at : run->presented)
            times << at << '\n';
    }

    std::printf("\n");
    printTableHead("10 s each, seen from the X server", columns);
    const auto row = [&](const char* label, auto value) { printTableRow(columns, label, value); };
    row("frames presented", [](const Seen& f) { return std::to_string(f.frames); });
    printIntervalRows(columns);
    row("lateness against the 20 ms schedule median / p99 (ms)",
        [](const Seen& f) { return fixed(f.lateMedianMs, 3) + " / " + fixed(f.lateP99Ms, 3); });
    row("CPU per frame, program's process (us)",
        [](const Seen& f) { return fixed(f.cpuPerFrameUs, 0); });
    row("CPU, program's process, % of one core",
        [](const Seen& f) { return fixed(f.corePercent, 2); });
    row("threads, program's process", [](const Seen& f) { return std::to_string(f.threads); });
    row("CPU, wineserver, % of one core", [](const Seen& f) {
        // seen leaves NaN where the phase holds no CPU readings of a wineserver; it is shown as a
        // dash.
        return std::isnan(f.serverCorePercent) ? std::string("-") : fixed(f.serverCorePercent, 2);
    });
}
