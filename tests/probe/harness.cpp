#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

constexpr auto pollInterval = 10ms;

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

std::string name(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The program's window may vanish between two of our requests when it exits; such errors
// must not end the test binary the way Xlib's default handler would.
int lastXError = 0;
int recordXError(Display*, XErrorEvent* event) {
    lastXError = event->error_code;
    return 0;
}

bool readInto(int fd, std::string& sink) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            sink.append(buffer, static_cast<size_t>(n));
        else
            return n == 0 || errno == EAGAIN;
    }
}

// The client in a top-level window, as ICCCM has a window manager mark it (WM_STATE), inside
// the frame the window manager put it in; the window itself where there is no window manager
// (managed false). 0 for a window manager's own windows, which hold no client.
Window clientWindow(Display* display, Window topLevel, bool managed) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    std::vector<Window> pending = {topLevel};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data)
            XFree(data);
        if (type != None)
            return window;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &n)) {
            pending.insert(pending.end(), children, children + n);
            XFree(children);
        }
    }
    return managed ? 0 : topLevel;
}

} // namespace

bool pollUntil(const std::function<bool()>& condition, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

Launcher underWine(const std::string& wine, const std::string& prefix, const std::string& exe) {
    // No Mono or Gecko installer and no desktop menu entries, should the prefix have to be made
    // on the spot.
    return {{wine, exe},
            {"WINEPREFIX=" + prefix, "WINEDEBUG=-all",
             "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"}};
}

Process::Process(const Launcher& launcher, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnv, const std::vector<std::string>& unset) {
    // The caller's entries replace the launcher's, which replace those inherited.
    std::vector<std::string> env = extraEnv;
    const auto namedIn = [](const std::vector<std::string>& entries, const std::string& entry) {
        const std::string variable = name(entry);
        return std::any_of(entries.begin(), entries.end(),
                           [&](const std::string& e) { return name(e) == variable; });
    };
    for (const auto& entry : launcher.env)
        if (!namedIn(env, entry))
            env.push_back(entry);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::find(unset.begin(), unset.end(), name(*entry)) == unset.end() &&
            !namedIn(env, *entry))
            environment.emplace_back(*entry);
    environment.insert(environment.end(), env.begin(), env.end());

    // Built before the fork: the child only execs.
    const std::string& path = launcher.command.front();
    std::vector<char*> argv;
    for (const auto& word : launcher.command)
        argv.push_back(const_cast<char*>(word.c_str()));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        fail("pipe: " + std::string(std::strerror(errno)));
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0)
        fail("fork: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
        // A test binary killed by a timeout must not leave an X server or the program behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        const std::string message = "cannot run " + path + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, message.data(), message.size());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
}

Process::~Process() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(outFd_);
    close(errFd_);
}

void Process::readOutput() {
    readInto(outFd_, out_);
    readInto(errFd_, err_);
}

bool Process::running() {
    if (status_)
        return false;
    int status = 0;
    if (wait4(pid_, &status, WNOHANG, &usage_) != pid_)
        return true;
    status_ = status;
    readOutput();
    return false;
}

void Process::signal(int number) {
    if (running())
        kill(pid_, number);
}

std::optional<int> Process::waitExit(Clock::duration timeout) {
    pollUntil([&] { return !running(); }, timeout);
    readOutput();
    return status_;
}

// The condition's last answer, not a fresh one: a condition may keep state, such as how long a
// picture has stayed the same, that a second call would reset.
bool Process::waitFor(const std::function<bool()>& condition, Clock::duration timeout) {
    bool met = false;
    pollUntil(
        [&] {
            readOutput();
            met = condition();
            return met || !running();
        },
        timeout);
    return met;
}

namespace {

long statusField(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return -1;
}

} // namespace

long residentKiB(pid_t pid) {
    return statusField(pid, "VmRSS:");
}

long long cpuNs(pid_t pid) {
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
        return -1;
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

long threadCount(pid_t pid) {
    return statusField(pid, "Threads:");
}

std::string describeStatus(int status) {
    if (WIFEXITED(status))
        return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) +
               (WCOREDUMP(status) ? " (core dumped)" : "");
    return "wait status " + std::to_string(status);
}

void Image::savePpm(const std::string& path) const {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << ' ' << height << "\n255\n";
    for (const Rgb& p : pixels)
        file << static_cast<char>(p.r) << static_cast<char>(p.g) << static_cast<char>(p.b);
}

XServer::XServer(const std::string& screen)
    // Xvfb writes the display number it found free to the -displayfd descriptor once it
    // accepts connections. A large screen keeps the parked pointer clear of the window. A server
    // that no client is left on resets, and drops the root's resources that a client set.
    : xvfb_(XVFB_EXECUTABLE,
            {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}) {
    if (!xvfb_.waitFor([&] { return xvfb_.out().find('\n') != std::string::npos; }))
        fail("Xvfb gave no display number: " + xvfb_.err());
    name_ = ":" + xvfb_.out().substr(0, xvfb_.out().find('\n'));
    XSetErrorHandler(recordXError);
    display_ = XOpenDisplay(name_.c_str());
    if (!display_)
        fail("cannot connect to Xvfb at " + name_);

    int major = 0;
    int minor = 0;
    int event = 0;
    int error = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        fail("Xvfb offers no XTest");
    if (!XDamageQueryExtension(display_, &damageEventBase_, &error))
        fail("Xvfb offers no Damage");
}

// Ended as a session ends it, so that it takes its socket and lock file along: the stale
// sockets of servers killed outright pile up in the machine's socket folder, and a server that
// may not remove another user's, such as a compositor's Xwayland, then finds no display free.
XServer::~XServer() {
    if (display_)
        XCloseDisplay(display_);
    xvfb_.signal(SIGTERM);
    xvfb_.waitExit(5s);
}

void XServer::stop() {
    if (display_)
        XCloseDisplay(display_);
    display_ = nullptr;
    xvfb_.signal(SIGTERM);
    xvfb_.waitExit();
}

void XServer::movePointerTo(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XSync(display_, False);
}

void XServer::loadResources(const std::string& resources) {
    char path[] = "/tmp/resourcesXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        fail("mkstemp: " + std::string(std::strerror(errno)));
    const bool written =
        write(fd, resources.data(), resources.size()) == static_cast<ssize_t>(resources.size());
    close(fd);
    std::optional<int> status;
    std::string err;
    if (written) {
        Process xrdb(XRDB_EXECUTABLE, {"-nocpp", "-load", path}, clientEnvironment());
        status = xrdb.waitExit();
        err = xrdb.err();
    }
    unlink(path);
    if (!status || *status != 0)
        fail("xrdb could not load the resources: " + err);
}

ProgramWindow::ProgramWindow(XServer& server, Process& program)
    : server_(server), program_(program) {
    Display* const dpy = server_.display();
    // Top-level windows are children of the root, or in a window manager's frames there. Wine
    // maps helper windows of its own there too, 1x1 and override-redirect; the program's window
    // is the one a window manager would manage, and carries the program's pid where the
    // toolkit sets one.
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    const auto ownPid = [&](Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) != Success)
            return false;
        const bool matches = type == None || (format == 32 && count == 1 &&
                                              *reinterpret_cast<const unsigned long*>(data) ==
                                                  static_cast<unsigned long>(program_.pid()));
        if (data)
            XFree(data);
        return matches;
    };
    Window topLevel = 0;
    const bool found = program_.waitFor([&] {
        XWindowAttributes rootAttributes{};
        XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &rootAttributes);
        const bool managed = (rootAttributes.all_event_masks & SubstructureRedirectMask) != 0;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
            return false;
        for (unsigned int i = 0; i < count && !window_; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(dpy, children[i], &attributes) ||
                attributes.map_state != IsViewable || attributes.override_redirect)
                continue;
            // A window manager may map its frame before the client in it.
            const Window client = clientWindow(dpy, children[i], managed);
            XWindowAttributes clientAttributes{};
            if (client && ownPid(client) && XGetWindowAttributes(dpy, client, &clientAttributes) &&
                clientAttributes.map_state == IsViewable) {
                window_ = client;
                topLevel = children[i];
            }
        }
        XFree(children);
        return window_ != 0;
    });
    if (!found)
        fail("no window appeared; " + programState());
    // Where a new window goes is the window manager's business, and a bare Xvfb has none: a
    // window partly off screen (GLUT's at (-1, -1)) cannot have its pixels read back. Placed
    // the way a window manager would, wholly on screen. A window already there is left alone:
    // Wine 10 does not follow a move that no window manager made, and would go on mapping
    // the pointer to where it put the window (Wine 8 follows it).
    XWindowAttributes placed{};
    XGetWindowAttributes(dpy, window_, &placed);
    appearedAt_ = {placed.x, placed.y};
    if (window_ == topLevel && (placed.x < 0 || placed.y < 0 ||
                                placed.x + placed.width > DisplayWidth(dpy, DefaultScreen(dpy)) ||
                                placed.y + placed.height > DisplayHeight(dpy, DefaultScreen(dpy))))
        XMoveWindow(dpy, window_, 0, 0);
    // A window manager may still be placing it, or unmap it a moment as it takes it in hand:
    // its pixels can be read once it is viewable and wholly on the screen. A window that never
    // is, is left to the checks that read it to say so.
    pollUntil(
        [&] {
            const auto [width, height] = size();
            XImage* const image = XGetImage(dpy, window_, 0, 0, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
            if (image)
                XDestroyImage(image);
            return image != nullptr;
        },
        5s);
    damage_ = XDamageCreate(dpy, window_, XDamageReportNonEmpty);

    // A window manager only sends a close request to a window that asks for it. Read now,
    // while the window is sure to be there: a close request may follow an ending that has
    // already destroyed it.
    const Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom* atoms = nullptr;
    int count = 0;
    if (XGetWMProtocols(dpy, window_, &atoms, &count)) {
        takesCloseRequest_ = std::find(atoms, atoms + count, deleteWindow) != atoms + count;
        XFree(atoms);
    }
    XSync(dpy, False);
}

ProgramWindow::~ProgramWindow() {
    if (damage_) {
        XDamageDestroy(server_.display(), damage_);
        XSync(server_.display(), False);
    }
}

std::string ProgramWindow::programState() const {
    const std::string state =
        program_.running() ? "still running" : describeStatus(*program_.waitExit(0s));
    return "program: " + state + ", stderr: " + program_.err();
}

std::pair<int, int> ProgramWindow::size() const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(server_.display(), window_, &attributes))
        return {0, 0};
    return {attributes.width, attributes.height};
}

ProgramWindow::Names ProgramWindow::names() const {
    Names names;
    XClassHint hint{};
    if (XGetClassHint(server_.display(), window_, &hint)) {
        names.instance = hint.res_name ? hint.res_name : "";
        names.className = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    char* title = nullptr;
    if (XFetchName(server_.display(), window_, &title) && title) {
        names.title = title;
        XFree(title);
    }
    return names;
}

Image takeImage(XImage* xImage) {
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        const int shift = __builtin_ctzl(mask);
        return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    Image image;
    image.width = xImage->width;
    image.height = xImage->height;
    image.pixels.reserve(static_cast<size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(xImage, x, y);
            image.pixels.push_back({channel(pixel, xImage->red_mask),
                                    channel(pixel, xImage->green_mask),
                                    channel(pixel, xImage->blue_mask)});
        }
    XDestroyImage(xImage);
    return image;
}

Image ProgramWindow::grab() const {
    Display* const dpy = server_.display();
    const auto [width, height] = size();
    XImage* const xImage = XGetImage(dpy, window_, 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!xImage)
        fail("cannot read the window's pixels; " + programState());
    return takeImage(xImage);
}

// One report per frame, re-armed as it is read: frames that come faster than the reports are
// read count once, so the count never runs ahead of the frames drawn.
long ProgramWindow::frames() {
    Display* const dpy = server_.display();
    XSync(dpy, False);
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == server_.damageEventBase() + XDamageNotify) {
            ++frames_;
            XDamageSubtract(dpy, damage_, None, None);
        }
    }
    return frames_;
}

bool ProgramWindow::waitFrames(long count, Clock::duration timeout) {
    const long target = frames() + count;
    return program_.waitFor([&] { return frames() >= target; }, timeout);
}

void ProgramWindow::movePointer(int x, int y) {
    Display* const dpy = server_.display();
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, window_, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
    server_.movePointerTo(rootX, rootY);
}

bool ProgramWindow::pointInto(int x, int y, Clock::duration timeout) {
    return program_.waitFor(
        [&] {
            movePointer(x, y);
            return hasPointerAt(x, y);
        },
        timeout);
}

// Down from the root through the windows the pointer is in, as the server routes its events: a
// window over this one, even an input-only one, takes them instead. Wine's window may hold a
// child of its own, which hands them on.
bool ProgramWindow::hasPointerAt(int x, int y) const {
    Display* const dpy = server_.display();
    bool there = false;
    for (Window at = DefaultRootWindow(dpy); at;) {
        Window root = 0;
        Window child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(dpy, at, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
            return false;
        if (at == window_)
            there = windowX == x && windowY == y;
        at = child;
    }
    return there;
}

void ProgramWindow::button(unsigned int number, bool down) {
    XTestFakeButtonEvent(server_.display(), number, down, CurrentTime);
    XSync(server_.display(), False);
}

void ProgramWindow::click(int x, int y, unsigned int number) {
    movePointer(x, y);
    button(number, true);
    button(number, false);
}

void ProgramWindow::pressKey(unsigned long keysym) {
    Display* const dpy = server_.display();
    // There is no window manager to give the window the focus.
    XSetInputFocus(dpy, window_, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(dpy, keysym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XSync(dpy, False);
}

void ProgramWindow::requestClose() {
    Display* const dpy = server_.display();
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    if (!takesCloseRequest_)
        fail("the window does not take WM_DELETE_WINDOW");

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, window_, False, NoEventMask, &event);
    XSync(dpy, False);
}

bool isGrey(Rgb pixel, int level, int tolerance) {
    const auto near = [&](int c) { return std::abs(c - level) <= tolerance; };
    return near(pixel.r) && near(pixel.g) && near(pixel.b);
}

std::string backgroundMismatch(const Image& image) {
    std::string problems;
    for (const auto& [x, y] : {std::pair(199, 0), std::pair(0, 199), std::pair(199, 199),
                               std::pair(150, 120), std::pair(60, 5)}) {
        const Rgb pixel = image.at(x, y);
        if (!isGrey(pixel, 204, 0))
            problems += "(" + std::to_string(x) + ", " + std::to_string(y) + ") reads (" +
                        std::to_string(pixel.r) + ", " + std::to_string(pixel.g) + ", " +
                        std::to_string(pixel.b) + "); ";
    }
    return problems;
}

std::string chainMismatch(const Image& image, int p, int q) {
    const auto brightness = [&](int x, int y) {
        const Rgb c = image.at(x, y);
        return std::max({c.r, c.g, c.b});
    };
    const auto dark = [&](int x, int y) { return brightness(x, y) < 60; };
    std::string problems;
    const auto report = [&](const std::string& what, int x, int y) {
        problems += what + " at (" + std::to_string(x) + ", " + std::to_string(y) + "); ";
    };

    // The two discs together span 40 pixels across and from 10 to 80 below the anchor.
    int left = image.width;
    int right = -1;
    int top = image.height;
    int bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (dark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const auto clampX = [&](int x) { return std::clamp(x, 0, image.width - 1); };
    const auto clampY = [&](int y) { return std::clamp(y, 0, image.height - 1); };
    constexpr int slack = 2; // a body still a fraction of a pixel from rest, polygon edges
    const auto off = [&](int seen, int expected) { return std::abs(seen - expected) > slack; };
    if (off(left, clampX(p - 20)) || off(right, clampX(p + 19)) || off(top, clampY(q + 10)) ||
        off(bottom, clampY(q + 79)))
        problems += "dark area spans x " + std::to_string(left) + ".." + std::to_string(right) +
                    ", y " + std::to_string(top) + ".." + std::to_string(bottom) + "; ";

    // Two discs, not one blob: solid at both centres' sides, background in the waist.
    const int side = p + 10 < image.width ? p + 10 : p - 10;
    for (const int y : {q + 30, q + 60})
        if (image.contains(side, y) && !dark(side, y))
            report("no disc", side, y);
    for (const int x : {p - 18, p + 18})
        if (image.contains(x, q + 45) && !isGrey(image.at(x, q + 45), 204, 10))
            report("no background between the discs", x, q + 45);

    // Anti-aliased one-pixel vertical lines: lighter than the grey above the lead disc,
    // far lighter than the discs they cross, and nothing below the trail's centre.
    const auto brightestNearAnchorColumn = [&](int y) {
        int brightest = -1;
        for (int x = p - 2; x <= p + 1; ++x)
            if (image.contains(x, y))
                brightest = std::max(brightest, brightness(x, y));
        return brightest;
    };
    const struct {
        int dy;
        int atLeast;
        int atMost;
    } lineRows[] = {{3, 215, 255},  {7, 215, 255},  {15, 100, 255}, {25, 100, 255},
                    {35, 100, 255}, {50, 100, 255}, {70, 0, 59}};
    for (const auto& row : lineRows) {
        const int seen = brightestNearAnchorColumn(q + row.dy);
        if (seen >= 0 && (seen < row.atLeast || seen > row.atMost))
            report(row.atMost < 255 ? "light below the trail's centre" : "no light line", p,
                   q + row.dy);
    }
    // Thin and vertical: the disc stays dark a few pixels to either side of the line.
    for (const int x : {p - 4, p + 3})
        for (const int dy : {20, 50})
            if (image.contains(x, q + dy) && !dark(x, q + dy))
                report("line not thin and vertical", x, q + dy);
    return problems;
}

std::vector<std::string> XServer::clientEnvironment() const {
    // WAYLAND_DISPLAY set but empty: on X even when the tests run in a Wayland session.
    return {"DISPLAY=" + name_, "WAYLAND_DISPLAY=", "LIBGL_ALWAYS_SOFTWARE=1"};
}

std::string waitUntilChainShows(Process& program, ProgramWindow& window) {
    if (!program.waitFor([&] { return window.size() == std::pair(200, 200); }))
        return "window is " + std::to_string(window.size().first) + "x" +
               std::to_string(window.size().second) + "; stderr: " + program.err();
    if (!program.waitFor([&] { return isGrey(window.grab().at(199, 199), 204); }))
        return "no grey frame; stderr: " + program.err();
    return "";
}

std::string pressesAndEndsOnEscape(Process& program, ProgramWindow& window, int side) {
    if (!program.waitFor([&] { return window.size() == std::pair(side, side); }))
        return "the window is " + std::to_string(window.size().first) + "x" +
               std::to_string(window.size().second) + "; " + window.programState();
    if (!program.waitFor([&] {
            const Image image = window.grab();
            return image.width == side && isGrey(image.at(side - 1, side - 1), 204);
        }))
        return "no grey frame; " + window.programState();
    const double scale = side / 200.0;
    window.click(static_cast<int>(std::lround(100 * scale)),
                 static_cast<int>(std::lround(50 * scale)));
    const std::string line = "[i][mousePressed] x: 100 y: 50\n";
    program.waitFor([&] { return !program.out().empty(); });
    if (program.out() != line)
        return "printed \"" + program.out() + "\" for a press at (100, 50)";
    window.pressKey(XK_Escape);
    const std::optional<int> status = program.waitExit();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return (status ? describeStatus(*status) : "still running") + " after Escape; " +
               program.err();
    return "";
}

} // namespace e2e
