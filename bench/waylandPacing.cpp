// Measures frame pacing and cost of the real program on the Wayland compositor named by
// WAYLAND_DISPLAY (run.sh starts a headless sway), beside a bare wayland-client and EGL loop
// that draws the same scene, and prints a table. Frames are counted from outside the
// programs: libwayland, with WAYLAND_DEBUG=client, logs every request a client sends, with
// the time it was sent; a frame is a commit of the window's surface. CPU time is read from
// the kernel, and again in runs without the log, which costs each program a little.
//
//   waylandPacing SPRINGCHAIN BAREWAYLAND OUTDIR [VNCSOCKET]
//
// SWAYSOCK names sway's control socket, through which each window is placed and closed.
// Given VNCSOCKET, a wayvnc's Unix socket on the same compositor, the pointer is moved
// through it in a second phase; wayvnc gives the compositor's seat its pointer.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <regex>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pacingCommon.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr auto phaseLength = 10s;

// The subject running now, ended with the bench when it fails.
pid_t current = 0;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "waylandPacing: %s\n", message.c_str());
    if (current > 0)
        kill(current, SIGKILL);
    std::exit(1);
}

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

// A subject, its protocol log going to a file.
pid_t start(const std::string& path, const std::vector<std::string>& env, const std::string& log) {
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        for (const auto& entry : env)
            putenv(const_cast<char*>(entry.c_str()));
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        if (err < 0 || null < 0)
            _exit(126);
        dup2(err, 2);
        dup2(null, 1);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The subject running now, killed when the bench fails as when this goes.
class Current : public Child {
  public:
    Current(const std::string& path, const std::vector<std::string>& env, const std::string& log)
        : Child(start(path, env, log)) {
        current = pid;
    }
    ~Current() { current = 0; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
};

// sway's own command line client, for what the compositor does with a window: true if the
// command matched a window and succeeded.
bool sway(const std::string& command) {
    const std::string line = "swaymsg -q '" + command + "' 2>/dev/null";
    return std::system(line.c_str()) == 0;
}

// The few messages of the remote framebuffer protocol that move a pointer: no picture is
// asked for, so none is sent.
class VncPointer {
  public:
    explicit VncPointer(const std::string& path) : fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            fail("cannot connect to wayvnc at " + path);
        char version[12];
        receive(version, sizeof version);
        send("RFB 003.008\n", 12);
        unsigned char count = 0;
        receive(&count, 1);
        std::vector<unsigned char> types(count);
        receive(types.data(), types.size());
        if (std::find(types.begin(), types.end(), 1) == types.end())
            fail("wayvnc asks for a password; the bench runs it without one");
        const unsigned char none = 1;
        send(&none, 1);
        unsigned char result[4];
        receive(result, sizeof result);
        if (result[0] | result[1] | result[2] | result[3])
            fail("wayvnc refused the connection");
        const unsigned char shared = 1;
        send(&shared, 1);
        unsigned char init[24];
        receive(init, sizeof init);
        const std::uint32_t nameLength = std::uint32_t{init[20]} << 24 |
                                         std::uint32_t{init[21]} << 16 |
                                         std::uint32_t{init[22]} << 8 | init[23];
        std::vector<char> name(nameLength);
        receive(name.data(), name.size());
    }
    ~VncPointer() { close(fd); }
    VncPointer(const VncPointer&) = delete;
    VncPointer& operator=(const VncPointer&) = delete;

    void move(int x, int y) {
        const unsigned char event[6] = {5,
                                        0,
                                        static_cast<unsigned char>(x >> 8),
                                        static_cast<unsigned char>(x),
                                        static_cast<unsigned char>(y >> 8),
                                        static_cast<unsigned char>(y)};
        send(event, sizeof event);
    }

  private:
    void send(const void* data, size_t size) {
        if (::send(fd, data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
            fail("lost the connection to wayvnc");
    }
    void receive(void* data, size_t size) {
        auto* at = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t n = recv(fd, at, size, 0);
            if (n <= 0)
                fail("lost the connection to wayvnc");
            at += n;
            size -= static_cast<size_t>(n);
        }
    }

    const int fd;
};

// What the protocol log says about the window: the wall-clock times of its surface's
// commits that carried a new picture. The window's surface is the one given a shell role;
// a cursor's surface is not counted.
struct Commits {
    std::int64_t first = 0; // the first picture, 0 if none yet
    std::vector<std::int64_t> at;
};

Commits readCommits(const std::string& path, std::int64_t nearUs) {
    // libwayland 1.23 names the queue after the stamp and writes "#" where 1.21 wrote "@".
    static const std::regex role(
        R"(^\[ *([0-9]+)\.([0-9]{3})\] (?:\{[^}]*\} )? -> xdg_wm_base[@#][0-9]+)"
        R"(\.get_xdg_surface\(new id xdg_surface[@#][0-9]+, wl_surface[@#]([0-9]+)\))");
    static const std::regex request(
        R"(^\[ *([0-9]+)\.([0-9]{3})\] (?:\{[^}]*\} )? -> wl_surface[@#]([0-9]+)\.(attach|commit)\()");
    std::ifstream in(path);
    Commits commits;
    std::string surface;
    bool attached = false;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (surface.empty()) {
            if (std::regex_search(line, m, role))
                surface = m[3];
            continue;
        }
        if (line.find("wl_surface") == std::string::npos || !std::regex_search(line, m, request) ||
            m[3] != surface)
            continue;
        if (m[4] == "attach") {
            attached = true;
            continue;
        }
        if (!attached)
            continue;
        attached = false;
        const std::int64_t stamp = std::stoll(m[1]) * 1000 + std::stoll(m[2]);
        commits.at.push_back(unwrap(stamp, nearUs));
        if (commits.first == 0)
            commits.first = commits.at.back();
    }
    return commits;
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
    Commits commits;
    std::vector<Phase> phases;
    rusage usage{};
};

// Starts the subject, waits for its first picture, places its window at the output's top
// left corner, keeps it still for a while, moves the pointer over it in circles if a pointer
// is given, then closes it as the compositor's close button would. Without the protocol log
// (logged false) only the CPU time is measured, and the window is waited for in sway's tree.
Run measure(const std::string& subject, const std::string& path, std::vector<std::string> env,
            const std::string& log, pid_t swayPid, VncPointer* pointer, bool logged = true) {
    Run run;
    run.subject = subject;
    if (logged)
        env.push_back("WAYLAND_DEBUG=client");
    if (pointer)
        pointer->move(400, 400);
    run.startedUs = wallUs();
    Current program(path, env, log);
    const auto deadline = clock_type::now() + 20s;
    while (logged && readCommits(log, wallUs()).first == 0) {
        if (!program.running())
            fail(subject + " ended before its window showed a picture (log: " + log + ")");
        if (clock_type::now() > deadline)
            fail(subject + " showed no picture within 20 s (log: " + log + ")");
        std::this_thread::sleep_for(5ms);
    }
    const std::string window = "[pid=" + std::to_string(program.pid) + "]";
    // sway may not have taken the first picture yet when the log shows it sent.
    while (!sway(window + " move absolute position 0 0"))
        if (clock_type::now() > deadline)
            fail("sway could not place the window of " + subject);
    const auto beginPhase = [&](const char* name, clock_type::time_point at) {
        std::this_thread::sleep_until(at);
        run.phases.push_back({name, wallUs(), 0, cpuTime(program.pid), -1, cpuTime(swayPid), -1});
    };
    const auto endPhase = [&] {
        Phase& p = run.phases.back();
        p.endUs = wallUs();
        p.cpuEnd = cpuTime(program.pid);
        p.swayCpuEnd = cpuTime(swayPid);
        p.threads = threadCount(program.pid);
    };
    const int cx = 100, cy = 100;
    if (pointer)
        pointer->move(cx, cy);

    // Settled: the start-up frames are not part of any phase.
    auto t = clock_type::now() + 1s;
    beginPhase("at rest", t);
    t += phaseLength;
    std::this_thread::sleep_until(t);
    endPhase();
    if (pointer) {
        beginPhase("pointer moving", t);
        // 200 motion events a second in circles of 2 s, as on X.
        for (auto at = t; at < t + phaseLength; at += 5ms) {
            std::this_thread::sleep_until(at);
            const double angle = 2 * M_PI * std::chrono::duration<double>(at - t).count() / 2;
            pointer->move(cx + static_cast<int>(std::lround(60 * std::cos(angle))),
                          cy + static_cast<int>(std::lround(60 * std::sin(angle))));
        }
        std::this_thread::sleep_until(t + phaseLength);
        endPhase();
    }

    if (!sway(window + " kill"))
        fail("sway could not close the window of " + subject);
    const int status = program.waitExit(10s);
    if (status == -1)
        fail(subject + " did not end when its window was closed, within 10 s");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(subject + " ended abnormally (wait status " + std::to_string(status) + ")");
    run.usage = program.usage;
    if (logged)
        run.commits = readCommits(log, wallUs());
    return run;
}

struct Figures : Intervals {
    int frames = 0;
    double cpuPerFrameUs = 0, corePercent = 0, swayCorePercent = 0, startMs = 0;
    long threads = -1;
};

Figures figures(const Run& run, const Phase& phase) {
    std::vector<std::int64_t> in; // ns
    for (const std::int64_t at : run.commits.at)
        if (at >= phase.beginUs && at < phase.endUs)
            in.push_back(at * 1000);
    if (in.size() < 2)
        fail(run.subject + " committed fewer than two frames " + phase.name);
    Figures f;
    f.frames = static_cast<int>(in.size());
    f.threads = phase.threads;
    f.startMs = static_cast<double>(run.commits.first - run.startedUs) / 1e3;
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

// sway's process, from the owner of its control socket's peer.
pid_t swayPid() {
    const char* const path = std::getenv("SWAYSOCK");
    if (!path)
        fail("SWAYSOCK names no sway control socket");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    ucred peer{};
    socklen_t size = sizeof peer;
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        fail(std::string("cannot reach sway at ") + path);
    close(fd);
    return peer.pid;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 5) {
        std::fputs("usage: waylandPacing SPRINGCHAIN BAREWAYLAND OUTDIR [VNCSOCKET]\n", stderr);
        return 2;
    }
    const std::string program = argv[1], bare = argv[2], out = argv[3];
    if (!std::getenv("WAYLAND_DISPLAY"))
        fail("WAYLAND_DISPLAY names no compositor");
    // Each run says its own driver setting, as on X; and no X server to fall back on.
    unsetenv("LP_NUM_THREADS");
    unsetenv("DISPLAY");
    const pid_t sway = swayPid();
    std::unique_ptr<VncPointer> pointer;
    if (argc == 5)
        pointer = std::make_unique<VncPointer>(argv[4]);

    struct Subject {
        std::string name, path, file;
        std::vector<std::string> env;
    };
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
        runs.push_back(measure(s.name, s.path, s.env, out + "/" + s.file + ".wayland.log", sway,
                               pointer.get()));

    std::vector<Columns<Figures>> phases(pointer ? 2 : 1);
    for (size_t phase = 0; phase < phases.size(); ++phase)
        for (const Run& run : runs)
            phases[phase].emplace_back(run.subject, figures(run, run.phases[phase]));
    printFigures("on Wayland (headless sway), at rest, 10 s each", phases[0]);
    if (pointer) {
        std::printf("\n");
        printFigures("on Wayland (headless sway), pointer moving, 10 s each", phases[1]);
    }
    std::printf("\n| whole run, on Wayland | springchain | bare Wayland+EGL, LP_NUM_THREADS=0 "
                "|\n|---|---|---|\n| peak RSS (MiB) | %.1f | %.1f |\n",
                runs[0].usage.ru_maxrss / 1024.0, runs[1].usage.ru_maxrss / 1024.0);

    // libwayland's log costs each program a write for each message it sends or receives, and
    // springchain exchanges a few more per frame than the bare loop (its frame callback): the
    // same two again, without the log, for their CPU time alone.
    std::vector<Run> unlogged;
    for (const Subject& s : {subjects[0], subjects[1], subjects[3], subjects[4]})
        unlogged.push_back(measure(s.name, s.path, s.env, out + "/" + s.file + ".stderr", sway,
                                   pointer.get(), false));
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
    std::fflush(stdout);
    return 0;
}
