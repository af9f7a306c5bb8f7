#pragma once

// Runs the real program in a private headless Wayland compositor: sway (or weston, which has
// no server-side decorations, or labwc, Raspberry Pi OS's desktop), real input through wayvnc's
// virtual pointer and keyboard, spoken to over RFB, pixels read back with grim, the window's place
// from sway's IPC, and frames counted from libwayland's own log of the program's requests.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "harness.h"
#include "protocolLog.h"

namespace wl {

using e2e::Clock;
using e2e::defaultTimeout;
using e2e::Image;
using e2e::Launcher;
using e2e::pollUntil;
using e2e::Process;
using namespace std::chrono_literals;

// Enough JSON for swaymsg's replies.
struct Json {
    enum class Type { null, boolean, number, string, array, object } type = Type::null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    static Json parse(const std::string& text);
    // The member of that name, or null.
    const Json& operator[](const std::string& name) const;
    int integer() const { return static_cast<int>(number); }
};

// Who the compositor and its helpers run as. sway refuses to run as root, so as root they run
// as an unprivileged user in folders of their own; the program may still be root and connect.
// The rule for every file that user is to read or run: it is written into the sandbox's folder,
// readable, or a copy of it is (copyForUser), never given by its place in the checkout or the
// build. That place may be under a folder only its owner enters (root's home, a mktemp -d),
// where the user could read nothing.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // A private folder, which the user owns: the runtime folder and HOME are in it.
    const std::string& folder() const { return folder_; }
    const std::string& runtimeDir() const { return runtimeDir_; }
    const std::string& home() const { return home_; }
    // The command run as the user, with HOME, XDG_RUNTIME_DIR and extra entries.
    Launcher asUser(const std::vector<std::string>& command,
                    const std::vector<std::string>& env = {}) const;
    // Hands a file or folder made here over to the user, who may need to write beside it.
    void giveToUser(const std::string& path) const;
    // A copy of the file, under its own name, in a folder of the sandbox's that the user may
    // enter; readable by all, and runnable where the file is; made once. Its path.
    std::string copyForUser(const std::string& path) const;

  private:
    std::string folder_;
    std::string runtimeDir_;
    std::string home_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool switchUser_ = false;
};

// A window as the compositor has it: place and size in logical pixels.
struct WindowInfo {
    std::string appId;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    long pid = 0;
};

// A headless compositor on a socket of its own.
class Compositor {
  public:
    // labwc: Raspberry Pi OS's desktop, a wlroots compositor that draws title bars as sway
    // does, on a headless output too, and has no IPC.
    enum class Kind { sway, weston, labwc };
    explicit Compositor(Kind kind = Kind::sway);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    Kind kind() const { return kind_; }
    const Sandbox& sandbox() const { return sandbox_; }
    const std::string& socket() const { return socket_; }
    // What a client needs: the runtime folder, the socket, llvmpipe whatever GPU there is, and
    // a transparent pointer, which pictures of the output would otherwise show.
    std::vector<std::string> clientEnvironment() const;
    bool running() { return server_->running(); }
    pid_t pid() const { return server_->pid(); }
    // The compositor's own messages so far, for failure reports.
    std::string log();

    // sway only. Runs swaymsg with these arguments and gives its output; throws if it fails.
    std::string swaymsg(const std::vector<std::string>& args);
    // sway's windows, and the one of a client process.
    std::vector<WindowInfo> windows();
    std::optional<WindowInfo> windowOf(pid_t pid);
    // The output's pixels in the logical rectangle given, in device pixels (sway and labwc).
    Image grab(int x, int y, int width, int height);
    // The whole output (weston only: its screenshooter, which needs --debug).
    Image screenshot();

    // sway and labwc: the headless output's size in device pixels, through wlr-randr.
    void setOutputMode(int width, int height);

    // Ends the compositor under its clients.
    void kill(int signal);

  private:
    Kind kind_;
    Sandbox sandbox_;
    std::optional<Process> server_;
    std::string socket_;
    std::string swaySocket_;
    int shots_ = 0;
};

// wayvnc on a free loopback port, with a client of ours speaking RFB 3.8 to it: the seat gets
// a virtual pointer and keyboard while it runs.
class VncInput {
  public:
    explicit VncInput(Compositor& compositor);
    ~VncInput();
    VncInput(const VncInput&) = delete;
    VncInput& operator=(const VncInput&) = delete;

    // Absolute, in the output's device pixels.
    void movePointer(int x, int y);
    // RFB's button mask: 1 left, 2 middle, 4 right, 8 and 16 the wheel up and down, 32 and
    // 64 left and right.
    void setButtons(unsigned mask);
    void click(int x, int y, unsigned mask);
    void key(std::uint32_t keysym, bool down);
    void pressKey(std::uint32_t keysym);

  private:
    void send(const std::vector<std::uint8_t>& message);
    void pointerEvent();

    std::optional<Process> server_;
    int fd_ = -1;
    int x_ = 0, y_ = 0;
    unsigned mask_ = 0;
};

// Writes a cursor theme "invisible" into that folder of themes (XCURSOR_PATH), whose pointer is
// transparent: compositors that draw the pointer into their output would show the program's
// arrow in pictures of it.
void writeInvisibleCursors(const std::string& themes);

// A dbus-daemon for dbus-run-session's --dbus-daemon, written into the sandbox, that ends with
// the session rather than outliving a test binary that is killed.
std::string tiedDbusDaemon(const Sandbox& sandbox);

// A launcher whose standard error goes to a file: the program's WAYLAND_DEBUG log can be
// large, and a pipe nobody reads at that moment would stall it.
Launcher withStderrTo(const Launcher& launcher, const std::string& path);

} // namespace wl
