// Measures frame pacing and cost of the real program on the X server named by DISPLAY (run.sh
// starts a private Xvfb), beside a bare GLX loop that draws the same scene, and prints a
// table. Swap and wake-up times come from the swapLog library preloaded into both.
//
//   framePacing SPRINGCHAIN BAREGLX SWAPLOG.so OUTDIR [WINE SPRINGCHAIN.EXE WINEPREFIX]
//
// OUTDIR receives the logs and intervals.dat, a histogram of the frame intervals for the
// plot. Given Wine, a second table sets the Windows build under Wine beside the native one,
// both timed from the X server: Wine reaches libGL through dlopen and dlsym, past any
// preloaded library.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pacingCommon.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr auto phaseLength = 10s;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "framePacing: %s\n", message.c_str());
    std::exit(1);
}

std::int64_t ns(clock_type::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// A child process, running argv with env added.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        for (const auto& entry : env)
            putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::fprintf(stderr, "framePacing: cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// Other clients' windows, Wine's short-lived helpers among them, may go between the query of
// the window tree and the look at each window: that error only says the window is gone.
int onXError(Display* display, XErrorEvent* event) {
    if (event->error_code == BadWindow || event->error_code == BadDrawable)
        return 0;
    char text[128];
    XGetErrorText(display, event->error_code, text, sizeof text);
    fail(std::string("X error: ") + text);
}

// The X server named by DISPLAY, for finding the subject's window and moving the pointer.
struct XServer {
    XServer() : display(XOpenDisplay(nullptr)) {
        XSetErrorHandler(onXError);
        if (!display)
            fail("cannot open the X display named by DISPLAY");
    }
    ~XServer() { XCloseDisplay(display); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    Display* const display;
};

struct Swap {
    std::int64_t at, processCpu, threadCpu, instructions;
};
struct Wake {
    std::int64_t requested, returned;
};

struct Log {
    std::int64_t shown = 0;
    std::vector<Swap> swaps;
    std::vector<Wake> wakes;
};

Log readLog(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        fail("no swap log at " + path + ": was the program ended before it could write one?");
    Log log;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "shown") {
            fields >> log.shown;
        } else if (kind == "swap") {
            Swap s{};
            fields >> s.at >> s.processCpu >> s.threadCpu >> s.instructions;
            log.swaps.push_back(s);
        } else if (kind == "wake") {
            Wake w{};
            fields >> w.requested >> w.returned;
            log.wakes.push_back(w);
        }
    }
    return log;
}

// The only top-level window that is viewable at the program's final size.
Window waitForWindow(Display* display, Child& program) {
    const auto deadline = clock_type::now() + 20s;
    while (clock_type::now() < deadline) {
        if (!program.running())
            fail("the program ended before its window appeared");
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.width == 200 &&
                attributes.height == 200)
                found = children[i];
        }
        if (children)
            XFree(children);
        if (found)
            return found;
        std::this_thread::sleep_for(5ms);
    }
    fail("no 200 by 200 window appeared within 20 s");
}

// The wineserver of a prefix: it serves every wait and message of the program's, so its CPU
// time is part of the program's cost. 0 if there is none.
pid_t wineserverOf(const std::string& prefix) {
    const std::string wanted = "WINEPREFIX=" + prefix;
    pid_t found = 0;
    DIR* const proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        std::string comm;
        if (pid <= 0 ||
            !std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), comm) ||
            comm.rfind("wineserver", 0) != 0)
            continue;
        std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
        for (std::string variable; std::getline(environ, variable, '\0');)
            if (variable == wanted)
                found = pid;
    }
    if (proc)
        closedir(proc);
    return found;
}

// When the X server reported new pixels in a window, as the bench received the reports: one
// per frame presented, whatever the program draws with. Read on a connection and a thread of
// its own, so that each report is taken, and the next one armed, as soon as it comes.
class Presentations {
  public:
    explicit Presentations(Window window) : display(XOpenDisplay(nullptr)) {
        int error = 0;
        if (!display || !XDamageQueryExtension(display, &eventBase, &error))
            fail("the X server offers no Damage");
        damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        XFlush(display);
        reader = std::thread([this] { read(); });
    }
    ~Presentations() {
        finish();
        XCloseDisplay(display);
    }
    Presentations(const Presentations&) = delete;
    Presentations& operator=(const Presentations&) = delete;

    // Stops before the window goes; the times so far.
    const std::vector<std::int64_t>& finish() {
        stop = true;
        if (reader.joinable())
            reader.join();
        return times;
    }

  private:
    void read() {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        while (!stop) {
            poll(&fd, 1, 20);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != eventBase + XDamageNotify)
                    continue;
                times.push_back(ns(clock_type::now()));
                XDamageSubtract(display, damage, None, None);
                XFlush(display);
            }
        }
    }

    Display* const display;
    int eventBase = 0;
    Damage damage = 0;
    std::vector<std::int64_t> times;
    std::atomic<bool> stop{false};
    std::thread reader;
};

struct Phase {
    std::string name;
    std::int64_t begin = 0, end = 0;
    // CPU time of the program and of its wineserver at both ends, where recorded.
    std::int64_t cpuBegin = -1, cpuEnd = -1, serverCpuBegin = -1, serverCpuEnd = -1;
    long threads = -1; // the program's, at the end
};

struct Run {
    std::string subject;
    std::int64_t started = 0;
    std::vector<Phase> phases;
    Log log;
    std::vector<std::int64_t> presented; // from the X server, for runs without a swap log
    rusage usage{};
};

// How a subject is started, and whether its swaps are logged from inside (swapLog preloaded)
// or seen from the X server.
struct Launch {
    std::vector<std::string> argv;
    std::vector<std::string> env;
    std::string swapLog;    // empty: timed from the X server instead
    std::string winePrefix; // its wineserver's CPU time is counted too
};

void movePointer(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

struct Size {
    int width, height;
};

// Starts the subject, resizes its window if asked, keeps it still for a while, then (if asked)
// moves the pointer over it in circles, then ends it with Escape.
Run measure(XServer& x, const std::string& subject, const Launch& launch, bool withMotion,
            Size size = {200, 200}) {
    if (!launch.swapLog.empty())
        std::remove(launch.swapLog.c_str());
    Run run;
    run.subject = subject;
    run.started = ns(clock_type::now());
    Child program(start(launch.argv, launch.env));
    const Window window = waitForWindow(x.display, program);
    if (size.width != 200 || size.height != 200) {
        XResizeWindow(x.display, window, static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height));
        XSync(x.display, False);
    }
    std::optional<Presentations> presented;
    if (launch.swapLog.empty())
        presented.emplace(window);
    const pid_t server = launch.winePrefix.empty() ? 0 : wineserverOf(launch.winePrefix);
    const auto beginPhase = [&](const char* name, clock_type::time_point at) {
        std::this_thread::sleep_until(at);
        run.phases.push_back(
            {name, ns(at), ns(at + phaseLength), cpuTime(program.pid), -1, cpuTime(server), -1});
    };
    const auto endPhase = [&] {
        run.phases.back().cpuEnd = cpuTime(program.pid);
        run.phases.back().serverCpuEnd = cpuTime(server);
        run.phases.back().threads = threadCount(program.pid);
    };
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x.display, window, DefaultRootWindow(x.display), 0, 0, &left, &top,
                          &child);
    const int cx = left + 100, cy = top + 100;
    movePointer(x.display, cx, cy);

    // Settled: the start-up frames are not part of any phase.
    auto t = clock_type::now() + 1s;
    beginPhase("at rest", t);
    t += phaseLength;
    std::this_thread::sleep_until(t);
    endPhase();
    if (withMotion) {
        beginPhase("pointer moving", t);
        // 200 motion events a second, more than a common mouse reports, in circles of 2 s.
        for (auto at = t; at < t + phaseLength; at += 5ms) {
            std::this_thread::sleep_until(at);
            const double angle = 2 * M_PI * std::chrono::duration<double>(at - t).count() / 2;
            movePointer(x.display, cx + static_cast<int>(std::lround(60 * std::cos(angle))),
                        cy + static_cast<int>(std::lround(60 * std::sin(angle))));
        }
        std::this_thread::sleep_until(t + phaseLength);
        endPhase();
        movePointer(x.display, cx, cy);
    }
    if (presented)
        run.presented = presented->finish();

    // Wine's windows take keys only once they have the focus; there is no window manager to
    // give it.
    XSetInputFocus(x.display, window, RevertToPointerRoot, CurrentTime);
    const KeyCode escape = XKeysymToKeycode(x.display, XK_Escape);
    XTestFakeKeyEvent(x.display, escape, True, CurrentTime);
    XTestFakeKeyEvent(x.display, escape, False, CurrentTime);
    XFlush(x.display);
    const int status = program.waitExit(10s);
    if (status == -1)
        fail(subject + " did not end on Escape within 10 s");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(subject + " ended abnormally (wait status " + std::to_string(status) + ")");
    run.usage = program.usage;
    if (!launch.swapLog.empty())
        run.log = readLog(launch.swapLog);
    return run;
}

// A native subject with swapLog preloaded.
Launch logged(const std::string& path, const std::string& shim, const std::string& logPath,
              const std::vector<std::string>& extraEnv = {}) {
    Launch launch{{path}, {"LD_PRELOAD=" + shim, "SWAPLOG_FILE=" + logPath}, logPath, ""};
    launch.env.insert(launch.env.end(), extraEnv.begin(), extraEnv.end());
    return launch;
}

struct Figures : Intervals {
    int frames = 0;
    double wakeMedianUs = 0, wakeP99Us = 0, cpuPerFrameUs = 0, corePercent = 0,
           mainCpuPerFrameUs = 0, mainInstructionsPerFrame = NAN, startMs = 0;
    long threads = -1;
};

Figures figures(const Run& run, const Phase& phase) {
    std::vector<Swap> in;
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
    static_cast<Intervals&>(f) = intervals(at);
    const double spanNs = static_cast<double>(in.back().at - in.front().at);
    const double frames = static_cast<double>(in.size() - 1);
    std::vector<double> lateness;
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
    if (in.front().instructions >= 0)
        f.mainInstructionsPerFrame =
            static_cast<double>(in.back().instructions - in.front().instructions) / frames;
    return f;
}

// A run timed from the X server: when frames were presented, and the CPU time the program
// (and its wineserver) used over the phase.
struct Seen : Intervals {
    int frames = 0;
    double lateMedianMs = 0, lateP99Ms = 0, cpuPerFrameUs = 0, corePercent = 0,
           serverCorePercent = NAN;
    long threads = -1;
};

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
        while (end < in.size() && (in[end] - in[end - 1]) * 2 < periodNs * 3)
            ++end;
        std::vector<double> offsets;
        for (size_t i = first; i < end; ++i) {
            const std::int64_t since = in[i] - in[first];
            const std::int64_t slot = (since + periodNs / 2) / periodNs;
            offsets.push_back(static_cast<double>(since - slot * periodNs) / 1e6);
        }
        const double least = *std::min_element(offsets.begin(), offsets.end());
        for (const double offset : offsets)
            lateness.push_back(offset - least);
        first = end;
    }
    f.lateMedianMs = percentile(lateness, 50);
    f.lateP99Ms = percentile(lateness, 99);
    const double phaseNs = static_cast<double>(phase.end - phase.begin);
    const double cpuNs = static_cast<double>(phase.cpuEnd - phase.cpuBegin);
    f.cpuPerFrameUs = cpuNs / static_cast<double>(in.size()) / 1e3;
    f.corePercent = 100 * cpuNs / phaseNs;
    if (phase.serverCpuBegin >= 0 && phase.serverCpuEnd >= 0)
        f.serverCorePercent =
            100 * static_cast<double>(phase.serverCpuEnd - phase.serverCpuBegin) / phaseNs;
    return f;
}

// One row per 0.1 ms bin from 10 to 30 ms, one column of counts per series; intervals
// outside the range fall into the end bins.
void writeHistogram(const std::string& path, const std::vector<const Figures*>& series) {
    constexpr int bins = 200;
    std::vector<std::vector<int>> counts(series.size(), std::vector<int>(bins));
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
    if (!out)
        fail("cannot write " + path);
}

// How the schedule recovers from frames held back on purpose.
struct Overruns {
    int count = 0;
    double spanningMs = 0;        // the longest interval across a held-back frame
    double firstAfterMs = 1e9;    // the shortest interval straight after one
    double shortestAfterMs = 1e9; // the shortest of the ten intervals after each
};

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

// The native build and the Windows build under Wine, both timed from the X server.
// OUTDIR receives each run's presentation times, one per line in ns, as native.dat and
// wine.dat.
void compareWithWine(XServer& x, const std::string& program, const std::string& wine,
                     const std::string& exe, const std::string& prefix, const std::string& out) {
    const Run native = measure(x, "springchain", {{program}, {}, "", ""}, true);
    // The host's driver reads the environment Wine is started with, which the Windows build
    // cannot change: set there, as a user under Wine would.
    const Run windows = measure(
        x, "springchain.exe under Wine, LP_NUM_THREADS=0",
        {{wine, exe}, {"WINEPREFIX=" + prefix, "WINEDEBUG=-all", "LP_NUM_THREADS=0"}, "", prefix},
        true);
    std::vector<std::pair<std::string, Seen>> columns;
    for (const Run* run : {&native, &windows})
        for (const Phase& phase : run->phases)
            columns.emplace_back(run->subject + ", " + phase.name, seen(*run, phase));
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
        return std::isnan(f.serverCorePercent) ? std::string("-") : fixed(f.serverCorePercent, 2);
    });
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5 && argc != 8) {
        std::fputs("usage: framePacing SPRINGCHAIN BAREGLX SWAPLOG.so OUTDIR "
                   "[WINE SPRINGCHAIN.EXE WINEPREFIX]\n",
                   stderr);
        return 2;
    }
    const std::string program = argv[1], bare = argv[2], shim = argv[3], out = argv[4];
    // Each run says its own driver setting: one of the caller's would hide what the program
    // does by itself.
    unsetenv("LP_NUM_THREADS");
    XServer x;

    struct Subject {
        std::string name, path, file;
        std::vector<std::string> env;
    };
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
    if (argc == 8)
        compareWithWine(x, program, argv[5], argv[6], argv[7], out);
    // Out before exit handling, which the sanitizer build's leak check can still fail.
    std::fflush(stdout);
    return 0;
}
