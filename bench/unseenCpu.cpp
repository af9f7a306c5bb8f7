// What a window nobody sees costs: frames drawn and CPU time while it is shown, then while it is
// hidden, for springchain on X under openbox (minimised), on X with no window manager (covered
// by another window), under Wine with openbox (minimised), on a headless sway (on another
// workspace), and for a plain SDL2 loop on the same sway, the peer. Frames are swaps on X (the
// swapLog shim) and commits of a new picture on Wayland (libwayland's log); CPU time is the
// kernel's for the whole process.
//
//   unseenCpu SPRINGCHAIN SWAPLOG OUTDIR [SDLPEER] [WINE EXE PREFIX]

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "compositor.h"
#include "netWm.h"
#include "pacingCommon.h"
#include "windowManager.h"

namespace {

using namespace std::chrono_literals;

constexpr auto shownPhase = 5s;
constexpr auto hiddenPhase = 10s;
// After hiding: the frame in flight, and those drawn before the program finds out.
constexpr auto settling = 500ms;

struct Row {
    std::string where, how;
    std::string framesSettling, framesHidden;
    double shownPercent = 0, hiddenPercent = 0;
};

std::int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double percentOver(pid_t pid, std::chrono::steady_clock::duration span) {
    const std::int64_t before = cpuTime(pid);
    std::this_thread::sleep_for(span);
    return 100.0 * static_cast<double>(cpuTime(pid) - before) /
           static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(span).count());
}

// Shown, then hidden, then shown again: the CPU of both and the times that bound the hidden
// phase, for the frames counted after.
struct Times {
    std::int64_t hidden = 0, measured = 0, shown = 0;
};
Times measure(
    pid_t pid, Row& row, const std::function<void()>& hide, const std::function<void()>& show,
    const std::function<void()>& measuring = [] {}) {
    std::this_thread::sleep_for(1s);
    row.shownPercent = percentOver(pid, shownPhase);
    Times t;
    t.hidden = monotonicNs();
    hide();
    std::this_thread::sleep_for(settling);
    t.measured = monotonicNs();
    measuring();
    row.hiddenPercent = percentOver(pid, hiddenPhase);
    t.shown = monotonicNs();
    show();
    std::this_thread::sleep_for(1s);
    return t;
}

// The swaps the shim logged, by when.
void countSwaps(const std::string& log, const Times& t, Row& row) {
    std::ifstream in(log);
    int settlingSwaps = 0, hiddenSwaps = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind;
        long long at = 0;
        fields >> kind >> at;
        if (kind != "swap")
            continue;
        settlingSwaps += at >= t.hidden && at < t.measured;
        hiddenSwaps += at >= t.measured && at < t.shown;
    }
    row.framesSettling = std::to_string(settlingSwaps);
    row.framesHidden = std::to_string(hiddenSwaps);
}

// On X, under openbox to be minimised, or with no window manager to be covered.
Row onX(const std::string& where, const std::string& how, const e2e::Launcher& launcher,
        const std::string& swapLog, bool minimised) {
    Row row{where, how, "–", "–"};
    e2e::XServer x;
    std::optional<e2e::WindowManager> wm;
    if (minimised)
        wm.emplace(x, e2e::WindowManager::Kind::openbox);
    x.movePointerTo(1279, 1023);
    std::vector<std::string> env = x.clientEnvironment();
    env.insert(env.end(), launcher.env.begin(), launcher.env.end());
    if (!swapLog.empty())
        std::remove(swapLog.c_str());
    e2e::Process program(e2e::Launcher{launcher.command, {}}, {}, env);
    e2e::ProgramWindow window(x, program);
    Display* const dpy = x.display();
    Window cover = 0;
    const Times t = measure(
        program.pid(), row,
        [&] {
            if (minimised) {
                XIconifyWindow(dpy, window.id(), DefaultScreen(dpy));
            } else {
                cover = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 400, 400, 0, 0, 0);
                XMapRaised(dpy, cover);
            }
            XSync(dpy, False);
        },
        [&] {
            if (minimised)
                e2e::activateWindow(dpy, window.id());
            else
                XDestroyWindow(dpy, cover);
            XSync(dpy, False);
        });
    window.pressKey(XK_Escape);
    endedCleanly(program, where, "on Escape");
    if (!swapLog.empty())
        countSwaps(swapLog, t, row);
    return row;
}

Row onSway(wl::Compositor& sway, const std::string& where, const std::string& path,
           const std::vector<std::string>& extraEnv, const std::string& logPath) {
    Row row{where, "on another workspace", "", ""};
    std::vector<std::string> env = sway.clientEnvironment();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    env.push_back("WAYLAND_DEBUG=client");
    std::remove(logPath.c_str());
    wl::ProtocolLog log(logPath);
    e2e::Process program(wl::withStderrTo({{path}, {}}, logPath), {}, env);
    if (!program.waitFor([&] { return sway.windowOf(program.pid()).has_value(); }, 20s))
        fail(where + ": no window");
    const auto frames = [&] {
        log.update();
        return log.toplevelFrames().size();
    };
    size_t atHide = 0, atMeasure = 0, atShow = 0;
    measure(
        program.pid(), row,
        [&] {
            atHide = frames();
            sway.swaymsg({"workspace", "2"});
        },
        [&] {
            atShow = frames();
            sway.swaymsg({"workspace", "1"});
        },
        [&] { atMeasure = frames(); });
    row.framesSettling = std::to_string(atMeasure - atHide);
    row.framesHidden = std::to_string(atShow - atMeasure);
    sway.swaymsg({"[pid=" + std::to_string(program.pid()) + "]", "kill"});
    program.waitExit(10s);
    return row;
}

void print(const std::vector<Row>& rows) {
    std::printf("| where | how it was hidden | frames in the first 0.5 s hidden | frames in the "
                "next 10 s | CPU shown, %% of a core | CPU hidden, %% of a core |\n"
                "|---|---|---|---|---|---|\n");
    for (const Row& r : rows)
        std::printf("| %s | %s | %s | %s | %.3f | %.3f |\n", r.where.c_str(), r.how.c_str(),
                    r.framesSettling.c_str(), r.framesHidden.c_str(), r.shownPercent,
                    r.hiddenPercent);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 5 && argc != 8) {
        std::fputs("usage: unseenCpu SPRINGCHAIN SWAPLOG OUTDIR [SDLPEER] [WINE EXE PREFIX]\n",
                   stderr);
        return 2;
    }
    const std::string program = argv[1], shim = argv[2], out = argv[3];
    unsetenv("LP_NUM_THREADS");
    try {
        std::vector<Row> rows;
        const std::string swapLog = out + "/unseen.swaps";
        const e2e::Launcher logged{{program}, {"LD_PRELOAD=" + shim, "SWAPLOG_FILE=" + swapLog}};
        rows.push_back(onX("springchain, X, openbox", "minimised", logged, swapLog, true));
        rows.push_back(onX("springchain, X, no window manager", "covered by another window", logged,
                           swapLog, false));
        if (argc == 8) {
            // As the X figures run it: Wine's Mesa reads the environment Wine was started with.
            e2e::Launcher wine = e2e::underWine(argv[5], argv[7], argv[6]);
            wine.env.push_back("LP_NUM_THREADS=0");
            rows.push_back(onX("springchain.exe, Wine, openbox", "minimised", wine, "", true));
        }
        {
            unsetenv("DISPLAY");
            wl::Compositor sway;
            rows.push_back(onSway(sway, "springchain, Wayland, sway", program, {},
                                  out + "/unseen.wayland.log"));
            if (argc >= 5 && *argv[4])
                rows.push_back(onSway(sway, "SDL2 loop, Wayland, sway", argv[4],
                                      {"SDL_VIDEODRIVER=wayland", "LP_NUM_THREADS=0"},
                                      out + "/sdl.wayland.log"));
        }
        print(rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unseenCpu: %s\n", e.what());
        return 1;
    }
}
