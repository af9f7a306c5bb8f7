/*
 * Runs one program on the bench's X server and gathers its times and CPU use in a Run. measure
 * starts it, waits for its window, resizes it if asked and lets runPhases drive the phases, whose
 * callbacks fill run.phases. Frame times come from one of two sources: the swap log, read after
 * the program has ended, or Presentations, whose thread collects damage reports until finish joins
 * it. All times are steady clock nanoseconds, so phases, log entries and reports compare directly.
 */
#include "xRun.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "pacingCommon.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

std::int64_t ns(clock_type::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Each line is a kind followed by its numbers, and other kinds are skipped. The structs start
// zeroed, so numbers missing at the end of a line read as 0.
SwapLog readLog(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        fail("no swap log at " + path + ": was the program ended before it could write one?");
    SwapLog log;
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

} // namespace

pid_t wineserverOf(const std::string& prefix) {
    const std::string wanted = "WINEPREFIX=" + prefix;
    pid_t found = 0;
    DIR* const proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        std::string comm;
        // Names such as self turn into 0 and are skipped. The name is compared by its start, so
        // wineserver64 matches too.
        if (pid <= 0 ||
            !std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), comm) ||
            comm.rfind("wineserver", 0) != 0)
            continue;
        // The entries in environ end in NUL rather than a newline. The match is on the exact text,
        // so a prefix spelled with a trailing slash is a different one. If several servers match,
        // the last one listed is returned.
        std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
        for (std::string variable; std::getline(environ, variable, '\0');)
            if (variable == wanted)
                found = pid;
    }
    if (proc)
        closedir(proc);
    return found;
}

Presentations::Presentations(const std::string& server, Window window)
    : display(XOpenDisplay(server.c_str())) {
    int error = 0;
    if (!display || !XDamageQueryExtension(display, &eventBase, &error))
        fail("the X server offers no Damage");
    // With this report level an event comes only when the damage goes from empty to non-empty, so
    // read must empty it after each one to get the next.
    damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XFlush(display);
    // Started last, because read uses the connection, eventBase and damage. From here until the
    // join, only the reader thread uses this connection.
    reader = std::thread([this] { read(); });
}

Presentations::~Presentations() {
    finish();
    XCloseDisplay(display);
}

// Once joined, the reader no longer appends, so times can be handed out without a lock. A second
// call, as from the destructor, finds nothing to join and returns the same times.
const std::vector<std::int64_t>& Presentations::finish() {
    stop = true;
    if (reader.joinable())
        reader.join();
    return times;
}

void Presentations::read() {
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (!stop) {
        // The timeout bounds how long finish waits: with no events coming, stop is noticed after
        // about 20 ms.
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

// A native subject with swapLog preloaded.
Launch logged(const std::string& path, const std::string& shim, const std::string& logPath,
              const std::vector<std::string>& extraEnv) {
    Launch launch{{path}, {"LD_PRELOAD=" + shim, "SWAPLOG_FILE=" + logPath}, logPath, ""};
    launch.env.insert(launch.env.end(), extraEnv.begin(), extraEnv.end());
    return launch;
}

Run measure(e2e::XServer& x, const std::string& subject, const Launch& launch, bool withMotion,
            Size size) {
    // A log left by an earlier run would otherwise be taken for this one's if the program wrote
    // none.
    if (!launch.swapLog.empty())
        std::remove(launch.swapLog.c_str());
    Run run;
    run.subject = subject;
    run.started = ns(clock_type::now());
    e2e::Process program({launch.argv, x.clientEnvironment()}, {}, launch.env);
    e2e::ProgramWindow window(x, program);
    if (!program.waitFor([&] { return window.size() == std::pair(200, 200); }))
        fail(subject + ": no 200 by 200 window within 20 s; " + program.err());
    if (size.width != 200 || size.height != 200) {
        XResizeWindow(x.display(), window.id(), static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height));
        // The server has handled the resize before any damage is watched or a phase begins; the
        // program may still be drawing at its old size.
        XSync(x.display(), False);
    }
    std::optional<Presentations> presented;
    if (launch.swapLog.empty())
        presented.emplace(x.name(), window.id());
    const pid_t server = launch.winePrefix.empty() ? 0 : wineserverOf(launch.winePrefix);
    runPhases(
        100, 100, [&](int x, int y) { window.movePointer(x, y); }, withMotion,
        [&](const char* name, clock_type::time_point at) {
            // The end is planned from the phase length, not measured. The -1 entries are filled by
            // the next callback, which takes the last phase in the list, so one phase must end
            // before another begins.
            run.phases.push_back({name, ns(at), ns(at + phaseLength), cpuTime(program.pid()), -1,
                                  cpuTime(server), -1});
        },
        [&] {
            Phase& p = run.phases.back();
            p.cpuEnd = cpuTime(program.pid());
            p.serverCpuEnd = cpuTime(server);
            p.threads = e2e::threadCount(program.pid());
        });
    // Reading stops before Escape: once the window is destroyed its damage object goes too, and a
    // subtract on it would be an X error.
    if (presented)
        run.presented = presented->finish();

    window.pressKey(XK_Escape);
    run.usage = endedCleanly(program, subject, "on Escape");
    if (!launch.swapLog.empty())
        run.log = readLog(launch.swapLog);
    return run;
}
