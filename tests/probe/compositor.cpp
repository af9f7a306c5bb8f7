#include "compositor.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace wl {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// Runs a short command to its end, reading its output as it comes; its output, or a throw.
std::string run(const Launcher& launcher, const std::vector<std::string>& env = {}) {
    Process process(launcher, {}, env);
    // The condition never holds, so output alone can't end the wait. How it did end is read from
    // the status below: none means the command is still running.
    process.waitFor([] { return false; });
    const std::optional<int> status = process.waitExit(0s);
    // Death by a signal counts as failure just as a non-zero exit does, so a caller that gets a
    // string back knows the command succeeded.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::string command;
        for (const auto& word : launcher.command)
            command += (command.empty() ? "" : " ") + word;
        fail(command + ": " + (status ? e2e::describeStatus(*status) : "still running") + ": " +
             process.err());
    }
    return process.out();
}

// A file that can't be opened gives an empty string, not a throw; parsePpm then rejects it as a
// picture of 0 bytes.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A binary PPM (P6, 8 bits), as grim writes them and ImageMagick converts to.
Image parsePpm(const std::string& data) {
    std::istringstream in(data);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would eat
    // pixels whose value happens to be that of a space or newline.
    in.get();
    if (magic != "P6" || width <= 0 || height <= 0 || max != 255)
        fail("not an 8-bit binary PPM (" + std::to_string(data.size()) + " bytes)");
    // The read position is now the first pixel byte. For "P6\n2 1\n255\n" it is 11, and a 2x1
    // picture needs 11 + 3 * 2 = 17 bytes in all.
    const size_t offset = static_cast<size_t>(in.tellg());
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (data.size() < offset + 3 * count)
        fail("PPM cut short");
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(count);
    // Unsigned, or channel values above 127 would come out negative where char is signed.
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
    for (size_t i = 0; i < count; ++i, p += 3)
        image.pixels.push_back({p[0], p[1], p[2]});
    return image;
}

// JSON, by recursive descent; strings keep their escapes but for \" and \\.
class JsonReader {
  public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    // Skips leading space, reads one value and leaves at_ just past it; the space after it is left
    // to the caller. Objects and arrays call back into this for their contents, so nesting depth
    // is stack depth.
    Json value() {
        space();
        Json json;
        // At the end of the text this is '\0', which matches no case and fails as a number, so
        // empty input throws.
        const char c = peek();
        if (c == '{') {
            json.type = Json::Type::object;
            ++at_;
            space();
            if (peek() == '}')
                return ++at_, json;
            for (;;) {
                space();
                std::string name = string();
                space();
                expect(':');
                // A name that occurs twice keeps its last value.
                json.members[name] = value();
                space();
                if (peek() == ',') {
                    ++at_;
                    // Back to the top, where a name must follow: a comma right before the closing
                    // brace is an error.
                    continue;
                }
                expect('}');
                return json;
            }
        }
        if (c == '[') {
            json.type = Json::Type::array;
            ++at_;
            space();
            if (peek() == ']')
                return ++at_, json;
            for (;;) {
                json.items.push_back(value());
                space();
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect(']');
                return json;
            }
        }
        if (c == '"') {
            json.type = Json::Type::string;
            json.string = string();
            return json;
        }
        // The first word that matches has already moved at_ past itself, which the next lines rely
        // on.
        if (word("true") || word("false")) {
            json.type = Json::Type::boolean;
            // Looks back at the last two letters read: "true" ends in "ue", "false" in "se".
            json.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
            return json;
        }
        if (word("null"))
            return json;
        // strtod finds the end of the number itself: at "12," it stops on the comma, two
        // characters on, and at_ moves by 2. Stopping where it began means there was no number.
        const char* begin = text_.c_str() + at_;
        char* end = nullptr;
        json.type = Json::Type::number;
        json.number = std::strtod(begin, &end);
        if (end == begin)
            fail("JSON: unexpected '" + std::string(1, c) + "' at " + std::to_string(at_));
        at_ += static_cast<size_t>(end - begin);
        return json;
    }

  private:
    // The end of the text reads as '\0', so callers can compare without a bounds check of their
    // own.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void space() {
        // isspace is undefined for negative values, which bytes of UTF-8 text are where char is
        // signed.
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    void expect(char c) {
        if (peek() != c)
            fail("JSON: expected '" + std::string(1, c) + "' at " + std::to_string(at_));
        ++at_;
    }
    // Consumes the word only if it is there in full; on a mismatch at_ stays put, so the next word
    // can be tried at the same place.
    bool word(const char* w) {
        const size_t n = std::strlen(w);
        if (text_.compare(at_, n, w) != 0)
            return false;
        at_ += n;
        return true;
    }
    std::string string() {
        expect('"');
        std::string s;
        while (peek() != '"') {
            // peek gives '\0' past the end, which is not a quote, so without this check the loop
            // would run off the text.
            if (at_ >= text_.size())
                fail("JSON: unterminated string");
            // Drops the backslash and lets the line below take the next character unseen, so that
            // an escaped quote doesn't end the string: a\"b becomes a"b. Other escapes stay as two
            // characters, \n as a backslash and an n. Looking one ahead at the last character
            // reads the string's own terminator.
            if (text_[at_] == '\\' && (text_[at_ + 1] == '"' || text_[at_ + 1] == '\\'))
                ++at_;
            s += text_[at_++];
        }
        ++at_;
        return s;
    }

    // A reference, not a copy: the text has to outlive the reader.
    const std::string& text_;
    size_t at_ = 0;
};

// The account the compositor runs as when we are root.
std::pair<uid_t, gid_t> unprivilegedUser() {
    if (const passwd* user = getpwnam("nobody"))
        return {user->pw_uid, user->pw_gid};
    return {65534, 65534};
}

// Names of the folder's entries that start with prefix.
std::vector<std::string> entries(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    // With an error code, a folder that can't be opened counts as an empty one instead of
    // throwing.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A Wayland socket has a lock file beside it, wayland-1.lock for wayland-1, which must not
        // be taken for the socket. The order of the names is whatever the file system gives.
        if (name.rfind(prefix, 0) == 0 && name.find(".lock") == std::string::npos)
            names.push_back(name);
    }
    return names;
}

// Every window ends up floating at the output's corner at the size it asks for, without a
// border, so that its content is where a test looks for it.
constexpr const char* swayConfig = R"(xwayland disable
default_border none
default_floating_border none
focus_follows_mouse no
for_window [app_id=".*"] floating enable, move position 0 0
)";

// The processes whose environment names this runtime folder.
std::vector<pid_t> runningOn(const std::string& runtimeDir) {
    const std::string entry = "XDG_RUNTIME_DIR=" + runtimeDir + '\0';
    std::vector<pid_t> pids;
    // Never throws: it runs in a destructor, while processes come and go.
    std::error_code error;
    for (fs::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        const std::string name = process->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(process->path() / "environ", std::ios::binary);
        const std::string variables{std::istreambuf_iterator<char>(file), {}};
        if (variables.find(entry) != std::string::npos)
            pids.push_back(std::stoi(name));
    }
    return pids;
}

} // namespace

// A cursor theme whose pointer is transparent. The headless output has no cursor plane, so
// grim's pictures would show the program's arrow over what it draws, right at the spot the
// chain hangs from.
void writeInvisibleCursors(const std::string& themes) {
    const std::string folder = themes + "/invisible/cursors";
    fs::create_directories(folder);
    // Xcursor: a header and a table of one image, then that image, 8x8 and fully transparent;
    // little-endian 32-bit words throughout.
    constexpr std::uint32_t imageType = 0xfffd0002, size = 24, side = 8;
    // Seven words are 28 bytes, a 16-byte file header and one 12-byte table entry, so 28 is also
    // the offset at which the table says the image starts.
    const std::vector<std::uint32_t> header = {
        0x72756358 /* "Xcur" */, 16, 0x10000, 1, imageType, size, 28};
    // Nine words, hence 36 as the image header's own length; the zeros at the end are the hot spot
    // and the delay.
    const std::vector<std::uint32_t> image = {36, imageType, size, 1, side, side, 0, 0, 0};
    std::string data;
    for (const auto& words : {header, image})
        for (const std::uint32_t word : words)
            for (int byte = 0; byte < 4; ++byte)
                data += static_cast<char>(word >> (8 * byte) & 0xff);
    // Four bytes of ARGB for each of 8 * 8 pixels, 256 zero bytes: alpha 0 throughout.
    data.append(4 * side * side, '\0');
    for (const char* name : {"default", "left_ptr"})
        std::ofstream(folder + "/" + name, std::ios::binary) << data;
}

// dbus-run-session's bus would outlive a test binary that is killed: it and what runs on it are
// tied to dbus-run-session as dbus-run-session is to the test.
// Its socket is in the runtime folder, not the system's temporary one: a daemon so ended cannot
// remove it.
std::string tiedDbusDaemon(const Sandbox& sandbox) {
    const std::string daemon = sandbox.folder() + "/dbus-daemon";
    std::ofstream(daemon)
        << "#!/bin/sh\nexec setpriv --pdeathsig KILL dbus-daemon --address=unix:dir='"
        << sandbox.runtimeDir() << "' \"$@\"\n";
    chmod(daemon.c_str(), 0755);
    return daemon;
}

// A missing name gives a shared null value, so lookups can be chained through absent members and
// end in a null. The returned reference points into this object otherwise, and is good only as
// long as it is.
const Json& Json::operator[](const std::string& name) const {
    static const Json null;
    const auto found = members.find(name);
    return found == members.end() ? null : found->second;
}

Json Json::parse(const std::string& text) {
    return JsonReader(text).value();
}

Sandbox::Sandbox() {
    // mkdtemp replaces the X's in this very string, so the folder's real name is known only after
    // the call.
    std::string pattern = (fs::temp_directory_path() / "springchain-wayland-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        fail("mkdtemp: " + std::string(std::strerror(errno)));
    folder_ = pattern;
    runtimeDir_ = folder_ + "/runtime";
    home_ = folder_ + "/home";
    // libwayland insists on a runtime folder only its owner may enter.
    if (mkdir(runtimeDir_.c_str(), 0700) != 0 || mkdir(home_.c_str(), 0700) != 0)
        fail("mkdir in " + folder_ + ": " + std::strerror(errno));
    // Only root can give files away and switch users; anyone else runs the commands as themselves.
    switchUser_ = geteuid() == 0;
    if (switchUser_) {
        std::tie(uid_, gid_) = unprivilegedUser();
        // The folders are closed to all but their owner, so without the change of owner the
        // unprivileged user could not even enter them. The outer folder counts too, as the way to
        // the others.
        for (const std::string& path : {folder_, runtimeDir_, home_})
            if (chown(path.c_str(), uid_, gid_) != 0)
                fail("chown " + path + ": " + std::strerror(errno));
    }
}

Sandbox::~Sandbox() {
    // What a session's bus started (xfconfd, kglobalaccel) outlives the session for a moment,
    // and writes its settings into the home as it ends, after the folder has gone.
    pollUntil(
        [&] {
            const std::vector<pid_t> left = runningOn(runtimeDir_);
            for (const pid_t pid : left)
                kill(pid, SIGKILL);
            return left.empty();
        },
        5s);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

// Wraps a command so that it runs as the sandbox's user, with HOME and XDG_RUNTIME_DIR inside the
// sandbox whether or not the user is switched. Nothing is started here.
Launcher Sandbox::asUser(const std::vector<std::string>& command,
                         const std::vector<std::string>& env) const {
    Launcher launcher;
    if (switchUser_) {
        // The switch of user clears the parent-death signal; set again after it, so that
        // nothing outlives a test binary that is killed.
        launcher.command = {"setpriv",
                            "--reuid=" + std::to_string(uid_),
                            "--regid=" + std::to_string(gid_),
                            "--clear-groups",
                            "--pdeathsig",
                            "KILL"};
    }
    // After setpriv's own options, so that setpriv takes the first of these words as the program
    // to run.
    launcher.command.insert(launcher.command.end(), command.begin(), command.end());
    launcher.env = {"HOME=" + home_, "XDG_RUNTIME_DIR=" + runtimeDir_};
    launcher.env.insert(launcher.env.end(), env.begin(), env.end());
    return launcher;
}

// For files made by the tests themselves. Does nothing when users aren't switched, and changes the
// path alone, not what a folder contains.
void Sandbox::giveToUser(const std::string& path) const {
    if (switchUser_ && chown(path.c_str(), uid_, gid_) != 0)
        fail("chown " + path + ": " + std::strerror(errno));
}

std::string Sandbox::copyForUser(const std::string& path) const {
    const std::string folder = folder_ + "/given";
    fs::create_directories(folder);
    chmod(folder.c_str(), 0755);
    const std::string copy = folder + "/" + fs::path(path).filename().string();
    // Made once: a program may be running from it.
    if (fs::exists(copy))
        return copy;
    fs::copy_file(path, copy);
    const bool runnable =
        (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
    chmod(copy.c_str(), runnable ? 0755 : 0644);
    return copy;
}

Compositor::Compositor(Kind kind) : kind_(kind) {
    // Nothing of a session the tests may be started from: no other compositor or X server.
    const std::vector<std::string> unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY",
                                            "SWAYSOCK",        "I3SOCK",         "XDG_CONFIG_HOME"};
    if (kind_ == Kind::sway) {
        const std::string config = sandbox_.folder() + "/sway.config";
        std::ofstream(config) << swayConfig;
        chmod(config.c_str(), 0644);
        server_.emplace(sandbox_.asUser({"sway", "--config", config},
                                        {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                         "WLR_RENDERER=pixman"}),
                        std::vector<std::string>{}, std::vector<std::string>{}, unset);
    } else if (kind_ == Kind::labwc) {
        // Its built-in settings alone, from a folder of its own that has none: server-side
        // title bars for a client that asks for them, as Raspberry Pi OS's has.
        const std::string config = sandbox_.folder() + "/labwc";
        fs::create_directory(config);
        chmod(config.c_str(), 0755);
        server_.emplace(sandbox_.asUser({"labwc", "--config-dir", config},
                                        {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                         "WLR_RENDERER=pixman"}),
                        std::vector<std::string>{}, std::vector<std::string>{}, unset);
    } else {
        // The socket is in the runtime folder of its own. Its GL renderer (llvmpipe here), as
        // the pixman one's screenshots take the unused byte of a client's XRGB pixels for
        // their alpha, and so lose their colour. --debug lets weston-screenshooter in. Room
        // for a window wherever the shell puts it.
        socket_ = "wayland-test";
        server_.emplace(sandbox_.asUser({"weston", "--backend=headless-backend.so", "--use-gl",
                                         "--width=1024", "--height=1024", "--no-config",
                                         "--idle-time=0", "--debug", "--socket=" + socket_}),
                        std::vector<std::string>{}, std::vector<std::string>{}, unset);
    }
    writeInvisibleCursors(sandbox_.folder() + "/icons");
    const bool ready = server_->waitFor([&] {
        if (kind_ == Kind::weston)
            return !entries(sandbox_.runtimeDir(), socket_).empty();
        const auto sockets = entries(sandbox_.runtimeDir(), "wayland-");
        const auto ipc = entries(sandbox_.runtimeDir(), "sway-ipc.");
        if (kind_ == Kind::labwc && !sockets.empty())
            socket_ = sockets.front();
        if (kind_ == Kind::labwc)
            return !socket_.empty();
        if (sockets.empty() || ipc.empty())
            return false;
        socket_ = sockets.front();
        swaySocket_ = sandbox_.runtimeDir() + "/" + ipc.front();
        return true;
    });
    if (!ready)
        fail("the compositor did not start: " + log());
    if (kind_ == Kind::sway &&
        !pollUntil(
            [&] {
                return swaymsg({"-t", "get_outputs"}).find("HEADLESS-1") != std::string::npos;
            },
            defaultTimeout))
        fail("sway has no output: " + log());
}

// Asked to end, it takes along what it made outside its runtime folder: labwc its Xwayland
// sockets.
Compositor::~Compositor() {
    if (server_) {
        server_->signal(SIGTERM);
        server_->waitExit(5s);
    }
}

// For programs under test as well as the helper tools. Holds the socket's name, so it is of use
// only after the server has come up.
std::vector<std::string> Compositor::clientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + sandbox_.runtimeDir(), "WAYLAND_DISPLAY=" + socket_,
            "LIBGL_ALWAYS_SOFTWARE=1", "XCURSOR_PATH=" + sandbox_.folder() + "/icons",
            "XCURSOR_THEME=invisible"};
}

std::string Compositor::log() {
    // Picks up what the server has written since the last read, so that its final words are in the
    // log.
    server_->readOutput();
    // The exit status is dereferenced only when the server is no longer running.
    return (server_->running() ? "" : e2e::describeStatus(*server_->waitExit(0s)) + ", ") +
           server_->err();
}

std::string Compositor::swaymsg(const std::vector<std::string>& args) {
    // The socket is named outright, so no SWAYSOCK from the surrounding session can lead to
    // another sway. Runs as the tests' own user, not through asUser.
    Launcher launcher{{"swaymsg", "--socket", swaySocket_}, {}};
    launcher.command.insert(launcher.command.end(), args.begin(), args.end());
    return run(launcher);
}

// Asks sway afresh at each call and flattens its tree, parents before children.
std::vector<WindowInfo> Compositor::windows() {
    const Json tree = Json::parse(swaymsg({"-t", "get_tree", "--raw"}));
    std::vector<WindowInfo> found;
    const std::function<void(const Json&)> walk = [&](const Json& node) {
        // Nodes with a numeric pid are taken as windows; outputs and workspaces have none, and the
        // lookup then gives null.
        if (node["pid"].type == Json::Type::number) {
            const Json& rect = node["rect"];
            found.push_back({node["app_id"].string, rect["x"].integer(), rect["y"].integer(),
                             rect["width"].integer(), rect["height"].integer(),
                             node["visible"].boolean, static_cast<long>(node["pid"].number)});
        }
        // Both lists are needed: the configuration makes windows float, and those are not among
        // the plain nodes.
        for (const char* children : {"nodes", "floating_nodes"})
            for (const Json& child : node[children].items)
                walk(child);
    };
    walk(tree);
    return found;
}

// The first window of that process in tree order, or nothing while it has none, so it can be
// polled.
std::optional<WindowInfo> Compositor::windowOf(pid_t pid) {
    for (const WindowInfo& window : windows())
        if (window.pid == pid)
            return window;
    return std::nullopt;
}

Image Compositor::grab(int x, int y, int width, int height) {
    // grim writes as the compositor's user, so into that user's HOME.
    const std::string file = sandbox_.home() + "/grab.ppm";
    // As grim takes it: grab(0, 10, 200, 100) asks for "0,10 200x100".
    const std::string geometry = std::to_string(x) + "," + std::to_string(y) + " " +
                                 std::to_string(width) + "x" + std::to_string(height);
    // Each grab overwrites the same file. A grim that fails throws here, so an older picture is
    // not read back in its place.
    run(sandbox_.asUser({"grim", "-t", "ppm", "-g", geometry, file}, clientEnvironment()));
    return parsePpm(readFile(file));
}

Image Compositor::screenshot() {
    // weston-screenshooter names its file by the time to the second, in its working folder:
    // a folder of its own for each shot.
    const std::string folder = sandbox_.home() + "/shot" + std::to_string(++shots_);
    fs::create_directory(folder);
    // The folder arrives as $0, the first word after the script, so its characters are not parsed
    // as shell code.
    const std::string shooter = "cd \"$0\" && exec weston-screenshooter";
    // We made the folder, so as root we own it, and the screenshooter, running as the other user,
    // could not write there.
    if (geteuid() == 0 &&
        chown(folder.c_str(), unprivilegedUser().first, unprivilegedUser().second) != 0)
        fail("chown " + folder + ": " + std::strerror(errno));
    run(sandbox_.asUser({"sh", "-c", shooter, folder}, clientEnvironment()));
    const auto files = entries(folder, "wayland-screenshot");
    if (files.size() != 1)
        fail("weston-screenshooter left " + std::to_string(files.size()) + " files");
    // The picture comes back on standard output, binary, as the string run returns.
    return parsePpm(run({{"convert", folder + "/" + files.front(), "ppm:-"}, {}}));
}

void Compositor::setOutputMode(int width, int height) {
    const std::string mode = std::to_string(width) + "x" + std::to_string(height);
    const Launcher randr = sandbox_.asUser(
        {"wlr-randr", "--output", "HEADLESS-1", "--custom-mode", mode}, clientEnvironment());
    // The output is there a moment after the socket.
    std::string error;
    if (!pollUntil(
            [&] {
                try {
                    run(randr);
                    return run(sandbox_.asUser({"wlr-randr"}, clientEnvironment())).find(mode) !=
                           std::string::npos;
                } catch (const std::runtime_error& e) {
                    error = e.what();
                    return false;
                }
            },
            defaultTimeout))
        fail("the output did not take " + mode + ": " + error + "; " + log());
}

void Compositor::kill(int signal) {
    // Waiting for the exit as well keeps the caller's next step from racing the compositor's end.
    server_->signal(signal);
    server_->waitExit();
}

VncInput::VncInput(Compositor& compositor) {
    // A free port, as the kernel sees it now; should another process take it before wayvnc
    // does, wayvnc ends and another is tried.
    for (int attempt = 0; attempt < 5 && fd_ < 0; ++attempt) {
        int port = 0;
        {
            const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // The port stays zero, which asks the kernel to choose one; getsockname then tells
            // which.
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                fail("no free port: " + std::string(std::strerror(errno)));
            port = ntohs(address.sin_port);
            // Has to be closed before wayvnc starts, or the port would still be taken.
            close(probe);
        }
        // An explicit configuration, so that a user's own (with a password) is not read.
        const std::string config = compositor.sandbox().folder() + "/wayvnc.config";
        std::ofstream(config) << "enable_auth=false\n";
        chmod(config.c_str(), 0644);
        server_.emplace(
            compositor.sandbox().asUser({"wayvnc", "--config", config, "--output=HEADLESS-1",
                                         "127.0.0.1", std::to_string(port)},
                                        compositor.clientEnvironment()),
            std::vector<std::string>{});
        server_->waitFor([&] {
            // A new socket for each try, as one whose connect failed can't be relied on for
            // another. The one that connects is kept as the session's connection.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port));
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                fd_ = fd;
                return true;
            }
            close(fd);
            return false;
        });
        // Ends this wayvnc before the next attempt starts one on another port.
        if (fd_ < 0)
            server_.reset();
    }
    if (fd_ < 0)
        fail("wayvnc did not listen");
    const int on = 1;
    // Events are a few bytes each; without this they could be held back to be sent together.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A server that goes silent makes recv fail after ten seconds, which receive reports like a
    // closed connection.
    timeval timeout{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    // Reads exactly count bytes, as TCP may deliver them in pieces. A count of zero returns at
    // once without touching the socket.
    const auto receive = [&](size_t count) {
        std::string data(count, '\0');
        for (size_t got = 0; got < count;) {
            const ssize_t n = recv(fd_, data.data() + got, count - got, 0);
            if (n <= 0)
                fail("wayvnc: connection closed in the handshake; " + server_->err());
            got += static_cast<size_t>(n);
        }
        return data;
    };
    // RFB 3.8 with security type None, then a shared session.
    if (receive(12).rfind("RFB 003.", 0) != 0)
        fail("wayvnc: not an RFB server");
    send({'R', 'F', 'B', ' ', '0', '0', '3', '.', '0', '0', '8', '\n'});
    // One byte gives the number of security types, then comes one byte for each. With none offered
    // the string is empty and the search below fails.
    const std::string types = receive(static_cast<unsigned char>(receive(1)[0]));
    if (types.find('\1') == std::string::npos)
        fail("wayvnc asks for authentication");
    send({1});
    // The result is a 32-bit word, zero for success, and version 3.8 sends it even with no
    // authentication.
    if (receive(4) != std::string(4, '\0'))
        fail("wayvnc refused the session");
    // The shared flag: other clients of the server may stay connected.
    send({1});
    // Two bytes each of width and height and 16 of pixel format come first, so the name's length
    // is in bytes 20 to 23, high byte first: 0, 0, 1, 4 means 260.
    const std::string init = receive(24);
    const auto nameLength = static_cast<size_t>(
        static_cast<unsigned char>(init[20]) << 24 | static_cast<unsigned char>(init[21]) << 16 |
        static_cast<unsigned char>(init[22]) << 8 | static_cast<unsigned char>(init[23]));
    // Read and dropped, so that the name isn't left in the stream.
    receive(nameLength);
}

VncInput::~VncInput() {
    if (fd_ >= 0)
        close(fd_);
}

void VncInput::send(const std::vector<std::uint8_t>& message) {
    // MSG_NOSIGNAL turns a vanished server into an error here instead of a SIGPIPE that would end
    // the test binary. A message sent only in part counts as failed.
    if (::send(fd_, message.data(), message.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(message.size()))
        fail("wayvnc: " + std::string(std::strerror(errno)));
}

// A message carries position and buttons together, so both are remembered and the unchanged half
// is sent again. Coordinates go high byte first: 300 is 1, 44. Only the low eight bits of the mask
// fit.
void VncInput::pointerEvent() {
    const auto x = static_cast<std::uint16_t>(x_);
    const auto y = static_cast<std::uint16_t>(y_);
    send({5, static_cast<std::uint8_t>(mask_), static_cast<std::uint8_t>(x >> 8),
          static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y >> 8),
          static_cast<std::uint8_t>(y)});
}

// Buttons that are down stay down, so a move after setButtons is a drag.
void VncInput::movePointer(int x, int y) {
    x_ = x;
    y_ = y;
    pointerEvent();
}

void VncInput::setButtons(unsigned mask) {
    mask_ = mask;
    pointerEvent();
}

// Sends a move, a press and a release. Other buttons held meanwhile stay held: with mask 1 down, a
// click with 4 sends 5 and then 1.
void VncInput::click(int x, int y, unsigned mask) {
    movePointer(x, y);
    setButtons(mask_ | mask);
    setButtons(mask_ & ~mask);
}

void VncInput::key(std::uint32_t keysym, bool down) {
    // Message type 4, the down flag, two bytes of padding and the keysym, high byte first: 0xff0d
    // goes as 0, 0, 255, 13.
    send({4, static_cast<std::uint8_t>(down), 0, 0, static_cast<std::uint8_t>(keysym >> 24),
          static_cast<std::uint8_t>(keysym >> 16), static_cast<std::uint8_t>(keysym >> 8),
          static_cast<std::uint8_t>(keysym)});
}

void VncInput::pressKey(std::uint32_t keysym) {
    key(keysym, true);
    key(keysym, false);
}

// Wraps a launcher so that the program's error output is appended to a file. The shell is
// outermost, so the file is opened before a setpriv in the command switches users.
Launcher withStderrTo(const Launcher& launcher, const std::string& path) {
    // exec keeps the pid: signals and the wait status are still the program's own.
    Launcher wrapped{{"sh", "-c", "exec \"$@\" 2>>\"$0\"", path}, launcher.env};
    // These words become "$@", after the path as $0, and the quotes keep each one whole, spaces
    // included.
    wrapped.command.insert(wrapped.command.end(), launcher.command.begin(), launcher.command.end());
    return wrapped;
}

} // namespace wl
