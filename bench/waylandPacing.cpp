// Measures frame pacing and cost of the real program on a private headless sway, beside a
// bare wayland-client and EGL loop that draws the same scene, and prints a table. Frames are
// counted from outside the programs: libwayland, with WAYLAND_DEBUG=client, logs every request
// a client sends, with the time it was sent; a frame is a commit of the window's surface with
// a new picture. CPU time is read from the kernel, and again in runs without the log, which
// costs each program a little. The pointer is moved through wayvnc in a second phase.
//
//   waylandPacing SPRINGCHAIN BAREWAYLAND OUTDIR

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "compositor.h"
#include "pacingCommon.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// libwayland stamps its log lines with the wall clock in microseconds, cut to 32 bits.
std::int64_t wallUs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return std::int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

// A log stamp as a full wall-clock time: the one nearest to a known time, wraps included.
std::int64_t unwrap(std::int64_t stampUs, std::int64_t nearUs) {
    constexpr std::int64_t span = std::int64_t{1} << 32;
    const std::int64_t base = nearUs - nearUs % span;
    std::int64_t best = base + stampUs;
    for (const std::int64_t candidate : {best - span, best + span})
        if (std::llabs(candidate - nearUs) < std::llabs(best - nearUs))
            best = candidate;
    return best;
}

// The wall-clock times of the window's new pictures so far.
std::vector<std::int64_t> frameTimes(wl::ProtocolLog& log) {
    log.update();
    const std::int64_t now = wallUs();
    std::vector<std::int64_t> times;
    for (const auto& frame : log.toplevelFrames())
        times.push_back(unwrap(std::llround(frame.ms * 1000), now));
    return times;
}

struct Phase {
    std::string name;
    std::int64_t beginUs = 0, endUs = 0; // wall clock
    std::int64_t cpuBegin = -1, cpuEnd = -1, swayCpuBegin = -1, swayCpuEnd = -1;
    long threads = -1;
};

struct Run {
    std::string subject;
    std::int64_t startedUs = 0;
    std::vector<std::int64_t> frames; // wall clock, in us
    std::vector<Phase> phases;
    rusage usage{};
};

// Starts the subject, waits for its first picture (without the protocol log, for its window in
// sway's tree), keeps it still at the output's top left corner for a while, moves the pointer
// over it in circles, then closes it as the compositor's close button would. Without the log
// (logged false) only the CPU time is measured.
Run measure(wl::Compositor& compositor, wl::VncInput& pointer, const std::string& subject,
            const std::string& path, const std::vector<std::string>& subjectEnv,
            const std::string& logPath, bool logged = true) {
    Run run;
    run.subject = subject;
    std::vector<std::string> env = compositor.clientEnvironment();
    env.insert(env.end(), subjectEnv.begin(), subjectEnv.end());
    if (logged)
        env.push_back("WAYLAND_DEBUG=client");
    std::remove(logPath.c_str());
    wl::ProtocolLog log(logPath);
    pointer.movePointer(400, 400);
    run.startedUs = wallUs();
    e2e::Process program(wl::withStderrTo({{path}, {}}, logPath), {}, env);
    const bool shown = program.waitFor(
        [&] {
            return logged ? !frameTimes(log).empty()
                          : compositor.windowOf(program.pid()).has_value();
        },
        20s);
    if (!shown)
        fail(subject +
             (program.running() ? " showed no picture within 20 s"
                                : " ended before its window showed a picture") +
             " (log: " + logPath + ")");
    // sway may not have taken the first picture yet when the log shows it sent.
    if (!e2e::pollUntil([&] { return compositor.windowOf(program.pid()).has_value(); }, 20s))
        fail("sway has no window of " + subject);
    const pid_t sway = compositor.pid();
    runPhases(
        100, 100, [&](int x, int y) { pointer.movePointer(x, y); }, true,
        [&](const char* name, clock_type::time_point) {
            run.phases.push_back(
                {name, wallUs(), 0, cpuTime(program.pid()), -1, cpuTime(sway), -1});
        },
        [&] {
            Phase& p = run.phases.back();
            p.endUs = wallUs();
            p.cpuEnd = cpuTime(program.pid());
            p.swayCpuEnd = cpuTime(sway);
            p.threads = e2e::threadCount(program.pid());
        });

    compositor.swaymsg({"[pid=" + std::to_string(program.pid()) + "]", "kill"});
    run.usage = endedCleanly(program, subject, "when its window was closed,");
    if (logged)
        run.frames = frameTimes(log);
    return run;
}

struct Figures : Intervals {
    int frames = 0;
    double cpuPerFrameUs = 0, corePercent = 0, swayCorePercent = 0, startMs = 0;
    long threads = -1;
};

Figures figures(const Run& run, const Phase& phase) {
    std::vector<std::int64_t> in; // ns
    for (const std::int64_t at : run.frames)
        if (at >= phase.beginUs && at < phase.endUs)
            in.push_back(at * 1000);
    if (in.size() < 2)
        fail(run.subject + " committed fewer than two frames " + phase.name);
    Figures f;
    f.frames = static_cast<int>(in.size());
    f.threads = phase.threads;
    f.startMs = static_cast<double>(run.frames.front() - run.startedUs) / 1e3;
    static_cast<Intervals&>(f) = intervals(in);
    const double phaseNs = static_cast<double>(phase.endUs - phase.beginUs) * 1e3;
    const double cpuNs = static_cast<double>(phase.cpuEnd - phase.cpuBegin);
    f.cpuPerFrameUs = cpuNs / static_cast<double>(in.size()) / 1e3;
    f.corePercent = 100 * cpuNs / phaseNs;
    f.swayCorePercent = 100 * static_cast<double>(phase.swayCpuEnd - phase.swayCpuBegin) / phaseNs;
    return f;
}

// CPU time over a phase of a run without the protocol log, in % of one core.
double corePercent(const Phase& phase) {
    return 100 * static_cast<double>(phase.cpuEnd - phase.cpuBegin) /
           (static_cast<double>(phase.endUs - phase.beginUs) * 1e3);
}

void printFigures(const char* title, const Columns<Figures>& columns) {
    const auto row = [&](const char* label, auto value) { printTableRow(columns, label, value); };
    printTableHead(title, columns);
    row("frames committed", [](const Figures& f) { return std::to_string(f.frames); });
    printIntervalRows(columns);
    row("CPU per frame, whole process (us)",
        [](const Figures& f) { return fixed(f.cpuPerFrameUs, 0); });
    row("CPU, % of one core", [](const Figures& f) { return fixed(f.corePercent, 2); });
    row("threads", [](const Figures& f) { return std::to_string(f.threads); });
    row("CPU, sway, % of one core", [](const Figures& f) { return fixed(f.swayCorePercent, 2); });
    row("start to first frame committed (ms)",
        [](const Figures& f) { return fixed(f.startMs, 1); });
}

void report(const std::string& program, const std::string& bare, const std::string& out) {
    wl::Compositor compositor;
    wl::VncInput pointer(compositor);

    // springchain with its own setting beside the bare loop with the same one, then the bare
    // loop with the driver's default worker threads; then the first two again, so that the
    // tables show how much the figures move from one run to the next on this machine.
    const Subject subjects[] = {
        {"springchain", program, "springchain", {}},
        {"bare Wayland+EGL, LP_NUM_THREADS=0", bare, "bare-unthreaded", {"LP_NUM_THREADS=0"}},
        {"bare Wayland+EGL", bare, "bare", {}},
        {"springchain, again", program, "springchain-again", {}},
        {"bare Wayland+EGL, LP_NUM_THREADS=0, again",
         bare,
         "bare-unthreaded-again",
         {"LP_NUM_THREADS=0"}},
    };
    std::vector<Run> runs;
    for (const Subject& s : subjects)
        runs.push_back(measure(compositor, pointer, s.name, s.path, s.env,
                               out + "/" + s.file + ".wayland.log"));

    std::vector<Columns<Figures>> phases(2);
    for (size_t phase = 0; phase < phases.size(); ++phase)
        for (const Run& run : runs)
            phases[phase].emplace_back(run.subject, figures(run, run.phases[phase]));
    printFigures("on Wayland (headless sway), at rest, 10 s each", phases[0]);
    std::printf("\n");
    printFigures("on Wayland (headless sway), pointer moving, 10 s each", phases[1]);
    std::printf("\n| whole run, on Wayland | springchain | bare Wayland+EGL, LP_NUM_THREADS=0 "
                "|\n|---|---|---|\n| peak RSS (MiB) | %.1f | %.1f |\n",
                runs[0].usage.ru_maxrss / 1024.0, runs[1].usage.ru_maxrss / 1024.0);

    // libwayland's log costs each program a write for each message it sends or receives, and
    // springchain exchanges a few more per frame than the bare loop (its frame callback): the
    // same two again, without the log, for their CPU time alone.
    std::vector<Run> unlogged;
    for (const Subject& s : {subjects[0], subjects[1], subjects[3], subjects[4]})
        unlogged.push_back(measure(compositor, pointer, s.name, s.path, s.env,
                                   out + "/" + s.file + ".stderr", false));
    Columns<const Run*> unloggedColumns;
    for (const Run& run : unlogged)
        unloggedColumns.emplace_back(run.subject, &run);
    std::printf("\n");
    printTableHead("without the protocol log, 10 s each", unloggedColumns);
    for (size_t phase = 0; phase < phases.size(); ++phase)
        printTableRow(unloggedColumns,
                      ("CPU " + runs[0].phases[phase].name + ", % of one core").c_str(),
                      [&](const Run* run) { return fixed(corePercent(run->phases[phase]), 2); });

    // springchain's runs against the bare loop's on the same driver setting.
    std::printf("\nOn Wayland, springchain against the bare loop on the same driver setting, "
                "over both runs of each:");
    for (size_t phase = 0; phase < phases.size(); ++phase) {
        const Columns<Figures>& c = phases[phase];
        const auto mean2 = [&](size_t a, size_t b) {
            return (corePercent(unlogged[a].phases[phase]) +
                    corePercent(unlogged[b].phases[phase])) /
                   2;
        };
        const double ours = mean2(0, 2), theirs = mean2(1, 3);
        const double oursLogged = (c[0].second.corePercent + c[3].second.corePercent) / 2;
        const double theirsLogged = (c[1].second.corePercent + c[4].second.corePercent) / 2;
        const auto [low, high] = std::minmax(c[1].second.p99Ms, c[4].second.p99Ms);
        std::printf("%s %s: CPU %.2f against %.2f %% of one core (%+.1f %%; with the log %.2f "
                    "against %.2f, %+.1f %%); frame interval p99 %.2f and %.2f ms, the bare "
                    "loop's %.2f and %.2f ms",
                    phase == 0 ? "" : ";", runs[0].phases[phase].name.c_str(), ours, theirs,
                    100 * (ours - theirs) / theirs, oursLogged, theirsLogged,
                    100 * (oursLogged - theirsLogged) / theirsLogged, c[0].second.p99Ms,
                    c[3].second.p99Ms, low, high);
    }
    std::printf(".\n");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: waylandPacing SPRINGCHAIN BAREWAYLAND OUTDIR\n", stderr);
        return 2;
    }
    // Each run says its own driver setting, as on X; and no X server to fall back on.
    unsetenv("LP_NUM_THREADS");
    unsetenv("DISPLAY");
    try {
        report(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "waylandPacing: %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
