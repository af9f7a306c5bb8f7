// Measures frame pacing and cost of the real program on a private Xvfb, beside a bare GLX loop
// that draws the same scene, and prints a table. Swap and wake-up times come from the swapLog
// library preloaded into both.
//
//   framePacing SPRINGCHAIN BAREGLX SWAPLOG.so OUTDIR [WINE SPRINGCHAIN.EXE WINEPREFIX]
//
// OUTDIR receives the logs and intervals.dat, a histogram of the frame intervals for the
// plot. Given Wine, a second table sets the Windows build under Wine beside the native one,
// both timed from the X server: Wine reaches libGL through dlopen and dlsym, past any
// preloaded library.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "wineComparison.h"
#include "xFigures.h"
#include "xRun.h"

namespace {

// Median, least and most of the figure over the runs, as "median (least to most)".
std::string spread(const std::vector<Run>& runs, const std::function<double(const Run&)>& figure,
                   int decimals) {
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(figure(run));
    std::sort(values.begin(), values.end());
    return fixed(values[values.size() / 2], decimals) + " (" + fixed(values.front(), decimals) +
           " to " + fixed(values.back(), decimals) + ")";
}

void printSideBySide(const std::vector<std::pair<const Subject*, std::vector<Run>>>& columns) {
    std::printf("\n| %zu runs each, in turn, at rest 10 s: median (least to most) |",
                columns.front().second.size());
    for (const auto& column : columns)
        std::printf(" %s |", column.first->name.c_str());
    std::printf("\n|---|");
    for (size_t i = 0; i < columns.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    const auto row = [&](const char* label, const std::function<double(const Run&)>& figure,
                         int decimals) {
        std::printf("| %s |", label);
        for (const auto& column : columns)
            std::printf(" %s |", spread(column.second, figure, decimals).c_str());
        std::printf("\n");
    };
    row(
        "peak RSS (MiB)", [](const Run& r) { return r.usage.ru_maxrss / 1024.0; }, 1);
    row(
        "start to first frame shown (ms)",
        [](const Run& r) { return figures(r, r.phases[0]).startMs; }, 1);
    row(
        "CPU, % of one core", [](const Run& r) { return figures(r, r.phases[0]).corePercent; }, 2);
    row(
        "frame interval p99 (ms)", [](const Run& r) { return figures(r, r.phases[0]).p99Ms; }, 2);
}

void report(e2e::XServer& x, const std::string& program, const std::string& bare,
            const std::string& shim, const std::string& out) {
    // springchain leaves llvmpipe's worker threads out by itself, and bare GLX keeps the
    // driver's defaults; then each with the other's setting, so that the toolkit is compared
    // with bare GLX on the same driver's terms too.
    const Subject subjects[] = {
        {"springchain", program, "springchain", {}},
        {"bare GLX", bare, "bare", {}},
        {"springchain, LP_NUM_THREADS= (driver's default)",
         program,
         "springchain-default",
         {"LP_NUM_THREADS="}},
        {"bare GLX, LP_NUM_THREADS=0", bare, "bare-unthreaded", {"LP_NUM_THREADS=0"}},
    };

    std::vector<Run> runs;
    for (const Subject& s : subjects)
        runs.push_back(
            measure(x, s.name, logged(s.path, shim, out + "/" + s.file + ".log", s.env), true));
    // Every 100th frame held back by 70 ms, more than three periods; both on the same driver
    // setting, with their instructions counted, which costs CPU time the runs above leave out.
    const size_t every = 100;
    std::vector<Run> slow;
    for (const Subject& s : {subjects[0], subjects[3]}) {
        std::vector<std::string> env = s.env;
        env.push_back("SWAPLOG_SLOW_EVERY=" + std::to_string(every));
        env.push_back("SWAPLOG_INSTRUCTIONS=1");
        slow.push_back(
            measure(x, s.name, logged(s.path, shim, out + "/" + s.file + "-slow.log", env), true));
    }
    // The largest window asked of it, where the rasteriser has the most to do.
    const Size large{3000, 2000};
    std::vector<Run> big;
    for (const Subject& s : {subjects[0], subjects[2]})
        big.push_back(measure(x, s.name,
                              logged(s.path, shim, out + "/" + s.file + "-large.log", s.env), false,
                              large));

    std::vector<Columns<Figures>> phases(2);
    for (size_t phase = 0; phase < 2; ++phase)
        for (const Run& run : runs)
            phases[phase].emplace_back(run.subject, figures(run, run.phases[phase]));
    const Columns<Figures>& rest = phases[0];
    const Columns<Figures>& moving = phases[1];
    writeHistogram(out + "/intervals.dat",
                   {&rest[0].second, &rest[1].second, &moving[0].second, &moving[1].second});
    printFigures("at rest, 10 s each", rest);
    std::printf("\n");
    printFigures("pointer moving, 10 s each", moving);
    Columns<Figures> largeColumns;
    for (const Run& run : big)
        largeColumns.emplace_back(run.subject, figures(run, run.phases[0]));
    std::printf("\n");
    printFigures("window resized to 3000x2000, at rest, 10 s each", largeColumns);

    std::printf("\n| whole run | springchain | bare GLX |\n|---|---|---|\n");
    std::printf("| peak RSS (MiB) | %.1f | %.1f |\n", runs[0].usage.ru_maxrss / 1024.0,
                runs[1].usage.ru_maxrss / 1024.0);

    // The program against the bare loop, with the driver's default and with the program's own
    // setting, on the figures a platform is judged by: three runs of each taken in turn, so
    // that a drift of the machine's load falls on all alike.
    constexpr int repeats = 3;
    std::vector<std::pair<const Subject*, std::vector<Run>>> sideBySide = {
        {&subjects[0], {}}, {&subjects[1], {}}, {&subjects[3], {}}};
    for (int i = 0; i < repeats; ++i)
        for (auto& [s, into] : sideBySide)
            into.push_back(
                measure(x, s->name,
                        logged(s->path, shim,
                               out + "/" + s->file + "-" + std::to_string(i) + ".log", s->env),
                        false));
    printSideBySide(sideBySide);

    const Overruns a = overruns(slow[0], every), b = overruns(slow[1], every);
    std::printf("\n| one frame in %zu held back 70 ms | springchain | bare GLX, LP_NUM_THREADS=0 "
                "|\n|---|---|---|\n",
                every);
    std::printf("| frames held back | %d | %d |\n", a.count, b.count);
    std::printf("| longest interval across one (ms) | %.2f | %.2f |\n", a.spanningMs, b.spanningMs);
    std::printf("| shortest interval straight after one (ms) | %.2f | %.2f |\n", a.firstAfterMs,
                b.firstAfterMs);
    std::printf("| shortest of the 10 intervals after each (ms) | %.2f | %.2f |\n",
                a.shortestAfterMs, b.shortestAfterMs);
    std::vector<Figures> counted;
    for (const Run& run : slow)
        for (const Phase& phase : run.phases)
            counted.push_back(figures(run, phase));
    std::printf(
        "| user instructions per frame, main thread, at rest / pointer moving (thousands) "
        "| %.1f / %.1f | %.1f / %.1f |\n",
        counted[0].mainInstructionsPerFrame / 1e3, counted[1].mainInstructionsPerFrame / 1e3,
        counted[2].mainInstructionsPerFrame / 1e3, counted[3].mainInstructionsPerFrame / 1e3);

    // The toolkit's own cost: each against bare GLX with the same driver setting.
    const auto difference = [&](const Columns<Figures>& columns, size_t of, size_t from,
                                double Figures::*figure) {
        return columns[of].second.*figure - columns[from].second.*figure;
    };
    std::printf("\nspringchain minus bare GLX, on the same driver setting, without worker threads "
                "/ with the driver's default: main-thread CPU per frame %+.1f / %+.1f us at rest, "
                "%+.1f / %+.1f us with the pointer moving; whole-process CPU at rest %+.2f / %+.2f "
                "percentage points of one core. Main-thread user instructions per frame, without "
                "worker threads: %+.0f at rest, %+.0f moving.\n",
                difference(rest, 0, 3, &Figures::mainCpuPerFrameUs),
                difference(rest, 2, 1, &Figures::mainCpuPerFrameUs),
                difference(moving, 0, 3, &Figures::mainCpuPerFrameUs),
                difference(moving, 2, 1, &Figures::mainCpuPerFrameUs),
                difference(rest, 0, 3, &Figures::corePercent),
                difference(rest, 2, 1, &Figures::corePercent),
                counted[0].mainInstructionsPerFrame - counted[2].mainInstructionsPerFrame,
                counted[1].mainInstructionsPerFrame - counted[3].mainInstructionsPerFrame);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5 && argc != 8) {
        std::fputs("usage: framePacing SPRINGCHAIN BAREGLX SWAPLOG.so OUTDIR "
                   "[WINE SPRINGCHAIN.EXE WINEPREFIX]\n",
                   stderr);
        return 2;
    }
    // Each run says its own driver setting: one of the caller's would hide what the program
    // does by itself.
    unsetenv("LP_NUM_THREADS");
    try {
        // A large screen, for the largest window asked of the program.
        e2e::XServer x("3200x2200x24");
        report(x, argv[1], argv[2], argv[3], argv[4]);
        if (argc == 8)
            compareWithWine(x, argv[1], argv[5], argv[6], argv[7], argv[4]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "framePacing: %s\n", error.what());
        return 1;
    }
    // Out before exit handling, which the sanitizer build's leak check can still fail.
    std::fflush(stdout);
    return 0;
}
