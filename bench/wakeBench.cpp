// What the program costs while the pointer moves fast: CPU time and wake-ups of all its threads
// at rest, with the pointer still over its window, and with the pointer circling over it at
// 125, 1000 and 8000 motions a second; on X (Xvfb, XTest), on Wayland (KWin nested in an Xvfb,
// its fake input) and under Wine (XTest into Wine's window); beside the bare GLX and Wayland
// loops and SDL2. The motions are sent from a thread or process of the bench's own, whose cost
// is not counted. Frames are counted from the X server's Damage on X and under Wine, and from
// the swapLog library's swaps on Wayland.
//
//   wakeBench [--cpus LIST] SPRINGCHAIN BAREGLX SWAPLOG OUTDIR
//             [--sdl SDLPEER] [--wayland BAREWAYLAND KWINFAKEINPUT] [--wine WINE EXE PREFIX]
//
// --cpus pins the programs measured and their display servers (Xvfb, KWin, wineserver) to
// those CPUs, as taskset takes them ("10-13"), so that their figures are steadier; the bench
// itself and its senders then run on the other CPUs it was given.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "motionSchedule.h"
#include "nested.h"
#include "pacingCommon.h"
#include "taskCounts.h"
#include "xRun.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr auto phase = 5s;
// Before the phase at rest, once the window shows: the start-up frames are over.
constexpr auto settleAtRest = 1s;
// From the first motion to the phase: the program is in step with them.
constexpr auto settleMoving = 500ms;
// For the sender to start and connect before its first deadline.
constexpr auto senderLead = 500ms;
constexpr double rates[] = {125, 1000, 8000};

std::int64_t ns(std::chrono::nanoseconds d) {
    return d.count();
}
clock_type::time_point at(std::int64_t monotonicNs) {
    return clock_type::time_point(std::chrono::nanoseconds(monotonicNs));
}

struct PhaseFigures {
    double cpuPercent = NAN, serverCpuPercent = NAN, wakeupsPerSecond = NAN;
    double sentPerSecond = NAN;
    long skipped = 0;
    int threadsEnded = 0;
};

struct Row {
    std::string name;
    std::vector<PhaseFigures> phases; // at rest, then each rate
    double framesPerSecondAtRest = NAN;
    std::int64_t restBegin = 0, restEnd = 0;
};

// Motions at a rate over a span, sent by whatever the platform sends with.
using Circler = std::function<motion::Sent(double rate, std::int64_t startNs, std::int64_t endNs)>;

// While it lives, processes the calling thread starts run on the measured CPUs.
class Pinned {
  public:
    explicit Pinned(const std::optional<cpu_set_t>& cpus) : on(cpus.has_value()) {
        if (!on)
            return;
        sched_getaffinity(0, sizeof saved, &saved);
        if (sched_setaffinity(0, sizeof *cpus, &*cpus) != 0)
            fail("cannot run on the CPUs given to --cpus");
    }
    ~Pinned() {
        if (on)
            sched_setaffinity(0, sizeof saved, &saved);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

  private:
    bool on;
    cpu_set_t saved{};
};

std::optional<cpu_set_t> measuredCpus;

std::optional<cpu_set_t> parseCpus(const std::string& list) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        const size_t dash = item.find('-');
        const int first = std::atoi(item.substr(0, dash).c_str());
        const int last = dash == std::string::npos ? first : std::atoi(item.c_str() + dash + 1);
        for (int cpu = first; cpu <= last; ++cpu)
            CPU_SET(cpu, &set);
    }
    if (CPU_COUNT(&set) == 0)
        fail("no CPUs in --cpus " + list);
    return set;
}

PhaseFigures figuresOf(const std::vector<TaskTotals>& totals, std::chrono::nanoseconds span) {
    const double seconds = std::chrono::duration<double>(span).count();
    PhaseFigures f;
    f.cpuPercent = 100.0 * static_cast<double>(totals[0].cpuNs) / 1e9 / seconds;
    f.wakeupsPerSecond = static_cast<double>(totals[0].wakeups) / seconds;
    f.threadsEnded = totals[0].threadsEnded;
    if (totals.size() > 1 && totals[1].cpuNs > 0)
        f.serverCpuPercent = 100.0 * static_cast<double>(totals[1].cpuNs) / 1e9 / seconds;
    return f;
}

// The phases, the pointer put still over the window already. pids: the program's and its
// server's, if it has one whose cost is its own (wineserver).
Row measurePhases(const std::string& name, const std::vector<pid_t>& pids, const Circler& circle) {
    Row row{name, {}, NAN, 0, 0};
    std::this_thread::sleep_for(settleAtRest);
    row.restBegin = motion::now();
    row.restEnd = row.restBegin + ns(phase);
    row.phases.push_back(figuresOf(sampleTasks(pids, at(row.restEnd)), phase));
    for (const double rate : rates) {
        const std::int64_t start = motion::now() + ns(senderLead);
        const std::int64_t end = start + ns(settleMoving + phase);
        std::future<motion::Sent> sending =
            std::async(std::launch::async, circle, rate, start, end);
        std::this_thread::sleep_until(at(start + ns(settleMoving)));
        PhaseFigures f = figuresOf(sampleTasks(pids, at(end)), phase);
        const motion::Sent sent = sending.get();
        f.sentPerSecond =
            static_cast<double>(sent.motions) / (static_cast<double>(end - start) / 1e9);
        f.skipped = sent.skipped;
        row.phases.push_back(f);
    }
    return row;
}

// Frames a second at rest, of frames at these times.
void countFrames(Row& row, const std::vector<std::int64_t>& times) {
    long count = 0;
    for (const std::int64_t t : times)
        count += t >= row.restBegin && t < row.restEnd;
    row.framesPerSecondAtRest =
        count == 0 ? NAN
                   : static_cast<double>(count) / std::chrono::duration<double>(phase).count();
}

std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* const pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "?" : text;
}

std::string loadAverage() {
    std::string a, b, c;
    std::ifstream("/proc/loadavg") >> a >> b >> c;
    return a + " " + b + " " + c;
}

std::string optionalFixed(double v, int decimals) {
    return std::isnan(v) ? "–" : fixed(v, decimals);
}

void printTable(const std::string& title, const std::vector<Row>& rows, bool withServer) {
    std::printf("\n%s\n\n| program | at rest: CPU %% | wake-ups/s | wake-ups/frame |",
                title.c_str());
    for (const double rate : rates)
        std::printf(" %.0f Hz: CPU %% | wake-ups/s |", rate);
    std::printf("\n|---|---|---|---|");
    for (size_t i = 0; i < std::size(rates); ++i)
        std::printf("---|---|");
    std::printf("\n");
    const auto cpu = [&](const PhaseFigures& f) {
        return withServer ? fixed(f.cpuPercent, 2) + " + " + optionalFixed(f.serverCpuPercent, 2)
                          : fixed(f.cpuPercent, 2);
    };
    for (const Row& r : rows) {
        std::printf(
            "| %s | %s | %s | %s |", r.name.c_str(), cpu(r.phases[0]).c_str(),
            fixed(r.phases[0].wakeupsPerSecond, 0).c_str(),
            optionalFixed(r.phases[0].wakeupsPerSecond / r.framesPerSecondAtRest, 2).c_str());
        for (size_t i = 1; i < r.phases.size(); ++i)
            std::printf(" %s | %s |", cpu(r.phases[i]).c_str(),
                        fixed(r.phases[i].wakeupsPerSecond, 0).c_str());
        std::printf("\n");
    }
    std::printf("\n| motions a second sent (deadlines skipped) |");
    for (const double rate : rates)
        std::printf(" %.0f Hz |", rate);
    std::printf(" frames a second at rest | threads that ended in the phases |\n|---|");
    for (size_t i = 0; i < std::size(rates); ++i)
        std::printf("---|");
    std::printf("---|---|\n");
    for (const Row& r : rows) {
        std::printf("| %s |", r.name.c_str());
        int ended = 0;
        for (size_t i = 0; i < r.phases.size(); ++i) {
            ended += r.phases[i].threadsEnded;
            if (i > 0)
                std::printf(" %.0f (%ld) |", r.phases[i].sentPerSecond, r.phases[i].skipped);
        }
        std::printf(" %s | %d |\n", optionalFixed(r.framesPerSecondAtRest, 1).c_str(), ended);
    }
    std::printf("\nload average after: %s\n", loadAverage().c_str());
    std::fflush(stdout);
}

// X: XTest motions into the window from a connection of the sender's own, flushed one by one;
// the server has taken them all once the sender returns.
Circler xCircler(const std::string& server, Window window) {
    return [server, window](double rate, std::int64_t start, std::int64_t end) {
        Display* const display = XOpenDisplay(server.c_str());
        if (!display)
            fail("the sender cannot open " + server);
        int cx = 0, cy = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 100, 100, &cx, &cy,
                              &child);
        const motion::Sent sent = motion::circle(rate, start, end, cx, cy, [&](int x, int y) {
            XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
            XFlush(display);
        });
        XSync(display, False);
        XCloseDisplay(display);
        return sent;
    };
}

// A program on an X server: its window found, the pointer put in its middle, the phases, and
// Escape to end it.
Row onX(e2e::XServer& x, const std::string& name, const e2e::Launcher& launcher,
        const std::string& winePrefix = "") {
    std::optional<e2e::Process> program;
    {
        const Pinned pinned(measuredCpus);
        program.emplace(launcher, std::vector<std::string>{}, x.clientEnvironment());
    }
    e2e::ProgramWindow window(x, *program);
    if (!program->waitFor([&] { return window.size() == std::pair(200, 200); }))
        fail(name + ": no 200 by 200 window within 20 s; " + program->err());
    window.movePointer(100, 100);
    const pid_t server = winePrefix.empty() ? 0 : wineserverOf(winePrefix);
    Presentations presented(x.name(), window.id());
    Row row = measurePhases(name, {program->pid(), server}, xCircler(x.name(), window.id()));
    countFrames(row, presented.finish());
    window.pressKey(XK_Escape);
    endedCleanly(*program, name, "on Escape");
    return row;
}

std::vector<Row> measureX(const std::string& springchain, const std::string& bareGlx,
                          const std::string& sdl) {
    std::optional<e2e::XServer> x;
    {
        const Pinned pinned(measuredCpus);
        x.emplace();
    }
    std::vector<Row> rows;
    rows.push_back(onX(*x, "springchain, LP_NUM_THREADS=0", {{springchain}, {"LP_NUM_THREADS=0"}}));
    rows.push_back(onX(*x, "springchain, LP_NUM_THREADS= (driver's default)",
                       {{springchain}, {"LP_NUM_THREADS="}}));
    rows.push_back(onX(*x, "bare GLX loop, LP_NUM_THREADS=0", {{bareGlx}, {"LP_NUM_THREADS=0"}}));
    if (!sdl.empty())
        rows.push_back(onX(*x, "SDL2 loop, LP_NUM_THREADS=0",
                           {{sdl}, {"LP_NUM_THREADS=0", "SDL_VIDEODRIVER=x11"}}));
    return rows;
}

std::vector<Row> measureWine(const std::string& wine, const std::string& exe,
                             const std::string& prefix) {
    std::optional<e2e::XServer> x;
    {
        const Pinned pinned(measuredCpus);
        x.emplace();
    }
    std::vector<Row> rows;
    // The host's driver reads the environment Wine is started with, which the Windows build
    // cannot change.
    e2e::Launcher unthreaded = e2e::underWine(wine, prefix, exe);
    unthreaded.env.push_back("LP_NUM_THREADS=0");
    rows.push_back(onX(*x, "springchain.exe, LP_NUM_THREADS=0", unthreaded, prefix));
    rows.push_back(
        onX(*x, "springchain.exe, driver's default", e2e::underWine(wine, prefix, exe), prefix));
    return rows;
}

// KWin's fake input, from a client run as KWin's user, from the sandbox's copy of it, which
// that user can read wherever the build is.
std::string runFakeInput(wl::Nested& kwin, const std::string& fakeInput,
                         const std::vector<std::string>& args, e2e::Clock::duration timeout) {
    std::vector<std::string> command{kwin.sandbox().copyForUser(fakeInput)};
    command.insert(command.end(), args.begin(), args.end());
    e2e::Process client(kwin.sandbox().asUser(command), {}, kwin.clientEnvironment());
    const std::optional<int> status = client.waitExit(timeout);
    client.readOutput();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        fail("kwinFakeInput " + (status ? e2e::describeStatus(*status) : "still running") + ": " +
             client.err());
    return client.out();
}

// When the swapLog library saw the program swap.
std::vector<std::int64_t> swapTimes(const std::string& log) {
    std::ifstream in(log);
    std::vector<std::int64_t> times;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind;
        long long when = 0;
        if (fields >> kind >> when && kind == "swap")
            times.push_back(when);
    }
    return times;
}

Row onKWin(wl::Nested& kwin, const std::string& fakeInput, const std::string& name,
           const std::string& path, const std::vector<std::string>& extraEnv,
           const std::string& shim, const std::string& log) {
    std::vector<std::string> env = kwin.clientEnvironment();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    env.push_back("LD_PRELOAD=" + shim);
    env.push_back("SWAPLOG_FILE=" + log);
    std::remove(log.c_str());
    std::optional<e2e::Process> program;
    {
        const Pinned pinned(measuredCpus);
        program.emplace(path, std::vector<std::string>{}, env);
    }
    wl::Box content;
    if (!program->waitFor([&] {
            content = wl::greyContent(kwin.grab());
            return content.width() == 200 && content.height() == 200;
        }))
        fail(name + ": no 200 by 200 window on KWin within 20 s; " + program->err());
    // KWin's output is at the X window's origin at scale 1: its pixels are its coordinates.
    const int cx = content.left + 100, cy = content.top + 100;
    const auto circle = [&](double rate, std::int64_t start, std::int64_t end) {
        const std::string out =
            runFakeInput(kwin, fakeInput,
                         {"circle", fixed(rate, 0), std::to_string(start), std::to_string(end),
                          std::to_string(cx), std::to_string(cy)},
                         std::chrono::nanoseconds(end - motion::now()) + 20s);
        motion::Sent sent;
        std::istringstream(out) >> sent.motions >> sent.skipped;
        return sent;
    };
    // One motion, to put the pointer still in the middle.
    const std::int64_t now = motion::now();
    circle(1, now, now + 1);
    Row row = measurePhases(name, {program->pid()}, circle);
    runFakeInput(kwin, fakeInput, {"escape"}, 20s);
    endedCleanly(*program, name, "on Escape");
    countFrames(row, swapTimes(log));
    return row;
}

std::vector<Row> measureWayland(const std::string& springchain, const std::string& bareWayland,
                                const std::string& fakeInput, const std::string& sdl,
                                const std::string& shim, const std::string& out) {
    std::optional<wl::Nested> kwin;
    {
        const Pinned pinned(measuredCpus);
        kwin.emplace(wl::Nested::Kind::kwin);
    }
    const std::string logs = out + "/wake-";
    std::vector<Row> rows;
    rows.push_back(onKWin(*kwin, fakeInput, "springchain, LP_NUM_THREADS=0", springchain,
                          {"LP_NUM_THREADS=0"}, shim, logs + "springchain.log"));
    rows.push_back(onKWin(*kwin, fakeInput, "springchain, LP_NUM_THREADS= (driver's default)",
                          springchain, {"LP_NUM_THREADS="}, shim,
                          logs + "springchain-default.log"));
    rows.push_back(onKWin(*kwin, fakeInput, "bare Wayland loop, LP_NUM_THREADS=0", bareWayland,
                          {"LP_NUM_THREADS=0"}, shim, logs + "bare.log"));
    if (!sdl.empty())
        rows.push_back(onKWin(*kwin, fakeInput, "SDL2 loop, LP_NUM_THREADS=0", sdl,
                              {"LP_NUM_THREADS=0", "SDL_VIDEODRIVER=wayland"}, shim,
                              logs + "sdl.log"));
    return rows;
}

std::string cpuListOf(const std::optional<cpu_set_t>& cpus) {
    if (!cpus)
        return "not pinned";
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &*cpus))
            list += (list.empty() ? "" : ",") + std::to_string(cpu);
    return "on CPUs " + list;
}

} // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string sdl, bareWayland, fakeInput, wine, exe, prefix;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto has = [&](size_t n) { return i + n < args.size(); };
        if (args[i] == "--cpus" && has(1)) {
            measuredCpus = parseCpus(args[++i]);
        } else if (args[i] == "--sdl" && has(1)) {
            sdl = args[++i];
        } else if (args[i] == "--wayland" && has(2)) {
            bareWayland = args[++i];
            fakeInput = args[++i];
        } else if (args[i] == "--wine" && has(3)) {
            wine = args[++i];
            exe = args[++i];
            prefix = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 4) {
        std::fputs(
            "usage: wakeBench [--cpus LIST] SPRINGCHAIN BAREGLX SWAPLOG OUTDIR [--sdl SDLPEER] "
            "[--wayland BAREWAYLAND KWINFAKEINPUT] [--wine WINE EXE PREFIX]\n",
            stderr);
        return 2;
    }
    // The bench and its senders off the measured CPUs, where it can.
    if (measuredCpus) {
        cpu_set_t own;
        if (sched_getaffinity(0, sizeof own, &own) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &*measuredCpus))
                    CPU_CLR(cpu, &own);
            if (CPU_COUNT(&own) > 0)
                sched_setaffinity(0, sizeof own, &own);
        }
    }
    const std::string springchain = positional[0], bareGlx = positional[1], shim = positional[2],
                      out = positional[3];
    // Each subject says its own driver setting.
    unsetenv("LP_NUM_THREADS");
    utsname system{};
    uname(&system);
    std::printf(
        "%u cores, load average %s, %s %s, Mesa %s, Xvfb %s, KWin %s, %s; programs and "
        "display servers %s; phases of %lld s, the first after %lld s still, the others "
        "%lld ms after the first motion\n",
        std::thread::hardware_concurrency(), loadAverage().c_str(), system.sysname, system.release,
        commandOutput("dpkg-query -W -f='${Version}\\n' libgl1-mesa-dri 2>/dev/null | head -1")
            .c_str(),
        commandOutput("dpkg-query -W -f='${Version}' xvfb 2>/dev/null").c_str(),
        commandOutput("dpkg-query -W -f='${Version}\\n' kwin-wayland 2>/dev/null | head -1")
            .c_str(),
        wine.empty() ? "no Wine" : commandOutput(wine + " --version 2>/dev/null").c_str(),
        cpuListOf(measuredCpus).c_str(), static_cast<long long>(phase.count()),
        static_cast<long long>(settleAtRest.count()), static_cast<long long>(settleMoving.count()));
    std::fflush(stdout);
    int failures = 0;
    const auto platform = [&](const std::string& title, bool withServer,
                              const std::function<std::vector<Row>()>& measure) {
        try {
            printTable(title, measure(), withServer);
        } catch (const std::exception& error) {
            std::printf("\n%s: not measured: %s\n", title.c_str(), error.what());
            std::fflush(stdout);
            ++failures;
        }
    };
    platform("X: Xvfb, XTest", false, [&] { return measureX(springchain, bareGlx, sdl); });
    if (!bareWayland.empty())
        platform("Wayland: KWin nested in an Xvfb, its fake input", false, [&] {
            return measureWayland(springchain, bareWayland, fakeInput, sdl, shim, out);
        });
    if (!wine.empty())
        platform("Windows build under Wine, XTest into its window: CPU is the program's + "
                 "wineserver's, wake-ups the program's",
                 true, [&] { return measureWine(wine, exe, prefix); });
    return failures == 0 ? 0 : 1;
}
