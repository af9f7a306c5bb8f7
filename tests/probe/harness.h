#pragma once

// Runs the real program against a private Xvfb: real X input through XTest, frames counted
// through Damage, pixels read back with XGetImage.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: CI machines may have two cores shared with other jobs. The sanitizer build, built
// without optimisation by the docs' commands and run beside the other checks' roots, runs the
// program and the desktops it talks to several times slower still.
#ifdef SANITIZED_BUILD
constexpr Clock::duration defaultTimeout = 60s;
#else
constexpr Clock::duration defaultTimeout = 20s;
#endif

// How to start a program: the words in front of its own arguments, and what to add to its
// environment. A native build is its own command; a Windows build runs under Wine.
struct Launcher {
    std::vector<std::string> command;
    std::vector<std::string> env;
};

// springchain.exe or another Windows program under Wine, in the given prefix and with Wine's
// own logging off, so that what reaches stderr is the program's.
Launcher underWine(const std::string& wine, const std::string& prefix, const std::string& exe);

// A child process with its standard output and error captured. Killed if still running
// when destroyed. Its pid is the program's own: Wine runs a Windows program in the process
// it was started as.
class Process {
  public:
    // unset: environment variables to remove; env: NAME=value entries to add or replace.
    Process(const Launcher& launcher, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {}, const std::vector<std::string>& unset = {});
    Process(const std::string& path, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {}, const std::vector<std::string>& unset = {})
        : Process(Launcher{{path}, {}}, args, env, unset) {}
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Drains whatever the child has written so far.
    void readOutput();
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

    pid_t pid() const { return pid_; }
    bool running();
    // Sends the signal if the child is still running.
    void signal(int number);
    // The raw wait status once the child has ended, or nothing if it is still running at the
    // deadline.
    std::optional<int> waitExit(Clock::duration timeout = defaultTimeout);
    // Polls until condition holds, the child ends or the timeout passes; true if it held.
    bool waitFor(const std::function<bool()>& condition, Clock::duration timeout = defaultTimeout);
    // What the child used, once it has ended: its peak memory, for one.
    const rusage& usage() const { return usage_; }

  private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::optional<int> status_;
    rusage usage_{};
    std::string out_;
    std::string err_;
};

// Polls until condition holds or the timeout passes; true if it held.
bool pollUntil(const std::function<bool()>& condition, Clock::duration timeout);

// "exited with 0", "killed by signal 11", ... for failure messages.
std::string describeStatus(int status);

// Resident memory of a running process in KiB, or -1 if it cannot be read.
long residentKiB(pid_t pid);
// CPU time the whole process has used so far, in ns; -1 where it cannot be read.
long long cpuNs(pid_t pid);
// Threads of a running process, or -1 if it cannot be read.
long threadCount(pid_t pid);

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    // Written next to the test binary so that a failure can be looked at.
    void savePpm(const std::string& path) const;
};

// The pixels of a picture read with XGetImage, which it then frees.
Image takeImage(XImage* xImage);

// A private Xvfb on a display number it picks itself, and a connection to it.
class XServer {
  public:
    // screen: Xvfb's WIDTHxHEIGHTxDEPTH.
    explicit XServer(const std::string& screen = "1280x1024x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& name() const { return name_; }
    // What a client of this server needs in its environment: the display, no Wayland
    // compositor, and llvmpipe whatever GPU the machine has.
    std::vector<std::string> clientEnvironment() const;
    Display* display() const { return display_; }
    int damageEventBase() const { return damageEventBase_; }

    // Pointer motion in root coordinates.
    void movePointerTo(int x, int y);

    // The root's resources replaced by these lines, through xrdb as a desktop sets them. Throws
    // if xrdb fails.
    void loadResources(const std::string& resources);

    // Ends the server under its clients, after closing this connection to it; nothing of
    // this object may be used afterwards.
    void stop();

  private:
    Process xvfb_;
    std::string name_;
    Display* display_ = nullptr;
    int damageEventBase_ = 0;
};

// The program's top-level window as a user sees it.
class ProgramWindow {
  public:
    // Waits for the program's top-level window to be mapped: under a window manager, the
    // client window in its frame.
    ProgramWindow(XServer& server, Process& program);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    Window id() const { return window_; }
    std::pair<int, int> size() const;
    // Where it was, in its parent, when it appeared: before this harness moves a window that a
    // bare server leaves partly off the screen.
    std::pair<int, int> appearedAt() const { return appearedAt_; }
    Image grab() const;

    // What a window manager or task bar would call the window (WM_NAME and WM_CLASS).
    struct Names {
        std::string title;
        std::string instance;
        std::string className;
    };
    Names names() const;

    // Frames presented so far, as seen by the X server.
    long frames();
    // Waits until count more frames have been presented; false on timeout.
    bool waitFrames(long count, Clock::duration timeout = defaultTimeout);

    // Input, in window coordinates.
    void movePointer(int x, int y);
    // Moves the pointer there and waits until the server hands it to this window at that spot,
    // aiming it again should the window have moved: a window manager may still be placing or
    // stacking the window once it draws, and until then another window may be under the
    // pointer, one of the window manager's own over the whole screen among them. False if it
    // never is within the timeout.
    bool pointInto(int x, int y, Clock::duration timeout = defaultTimeout);
    void button(unsigned int button, bool down);
    void click(int x, int y, unsigned int button = Button1);
    void pressKey(unsigned long keysym);
    // What a window manager sends when the user closes the window.
    void requestClose();
    // For failure messages: whether the program still runs, and what it said on stderr.
    std::string programState() const;

  private:
    // Whether the window is the one the pointer is in, at (x, y) in its coordinates.
    bool hasPointerAt(int x, int y) const;

    XServer& server_;
    Process& program_;
    Window window_ = 0;
    std::pair<int, int> appearedAt_{0, 0};
    Damage damage_ = 0;
    long frames_ = 0;
    bool takesCloseRequest_ = false;
};

// Waits until the chain program's window is 200x200 and shows a grey frame: the first frame is
// black and pointer events before it are dropped, so only then does it take input. Empty if
// so, otherwise what was seen instead.
std::string waitUntilChainShows(Process& program, ProgramWindow& window);

// Waits until the window is side x side and grey to its far corner, presses at (100, 50) units
// (side / 200 pixels each), expects the press line and ends the program with Escape, which must
// leave status 0. Empty if all of that held, otherwise what went otherwise.
std::string pressesAndEndsOnEscape(Process& program, ProgramWindow& window, int side = 200);

// True if every channel is within tolerance of the expected grey level.
bool isGrey(Rgb pixel, int level, int tolerance = 3);

// An empty string if the window's background reads the exact grey at points the chain in its
// first frames does not reach, corners included. Otherwise what each point reads.
std::string backgroundMismatch(const Image& image);

// An empty string if the image shows the chain at rest below the anchor (p, q): the lead disc
// centred at (p, q + 30), the trail disc at (p, q + 60), both 40 pixels across, with light
// vertical lines from the anchor to the lead's centre and on to the trail's centre. Otherwise
// what differs.
std::string chainMismatch(const Image& image, int p, int q);

} // namespace e2e
