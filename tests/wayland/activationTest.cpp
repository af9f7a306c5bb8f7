// Launched as a desktop launches a program on Wayland: a launcher of the tests' own
// (tokenLauncher) is clicked, and gets a real activation token from the compositor for it; the
// program started with that token in XDG_ACTIVATION_TOKEN hands it back on its own surface once
// that is shown, as its protocol log says, and the compositor answers on without a protocol
// error. Under KWin nested in an Xvfb and under a headless sway. A token the compositor does
// not know, and one the program cannot send, are no fault.

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compositor.h"
#include "nested.h"
#include "protocolLog.h"

using e2e::describeStatus;
using e2e::Image;
using e2e::Process;
using namespace std::chrono_literals;

namespace {

enum class Kind { kwin, sway };

// A compositor the launcher's window is clicked in.
class Desk {
  public:
    virtual ~Desk() = default;
    virtual std::vector<std::string> clientEnvironment() const = 0;
    virtual std::string folder() const = 0;
    virtual std::string log() = 0;
    // Clicks the launcher's window once it is shown; false if it never is.
    virtual bool clickLauncher(Process& launcher) = 0;
};

// Its window is found on the output by its magenta.
class KWinDesk : public Desk {
  public:
    std::vector<std::string> clientEnvironment() const override { return kwin.clientEnvironment(); }
    std::string folder() const override { return kwin.sandbox().folder(); }
    std::string log() override { return kwin.log(); }
    bool clickLauncher(Process& launcher) override {
        int x = -1, y = -1;
        const bool shown = launcher.waitFor([&] {
            const Image image = kwin.grab();
            for (int row = 0; row < image.height; row += 4)
                for (int column = 0; column < image.width; column += 4) {
                    const e2e::Rgb c = image.at(column, row);
                    if (c.r == 255 && c.g == 0 && c.b == 255) {
                        x = column + 20;
                        y = row + 20;
                        return true;
                    }
                }
            return false;
        });
        if (shown)
            kwin.click(x, y);
        return shown;
    }

  private:
    wl::Nested kwin{wl::Nested::Kind::kwin};
};

// Its window is where sway's IPC says; the click comes through wayvnc. sway 1.10 lists the
// window before it is on the output (it waits for the launcher's commit, then gives up after a
// moment), and a press there until then reaches no client: the click waits for its magenta.
class SwayDesk : public Desk {
  public:
    std::vector<std::string> clientEnvironment() const override { return sway.clientEnvironment(); }
    std::string folder() const override { return sway.sandbox().folder(); }
    std::string log() override { return sway.log(); }
    bool clickLauncher(Process& launcher) override {
        int x = -1, y = -1;
        const bool shown = launcher.waitFor([&] {
            const std::optional<wl::WindowInfo> window = sway.windowOf(launcher.pid());
            if (!window)
                return false;
            x = window->x + window->width / 2;
            y = window->y + window->height / 2;
            const e2e::Rgb c = sway.grab(x, y, 1, 1).at(0, 0);
            return c.r == 255 && c.g == 0 && c.b == 255;
        });
        if (shown)
            vnc.click(x, y, 1);
        return shown;
    }

  private:
    wl::Compositor sway{wl::Compositor::Kind::sway};
    wl::VncInput vnc{sway};
};

const char* nameOf(Kind kind) {
    return kind == Kind::kwin ? "KWin" : "sway";
}

void PrintTo(Kind kind, std::ostream* out) {
    *out << nameOf(kind);
}

class Activation : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        if (GetParam() == Kind::kwin && !KWIN_FOUND)
            GTEST_SKIP() << "kwin_wayland is not installed (scripts/install-deps.sh test)";
        if (GetParam() == Kind::kwin)
            desk = std::make_unique<KWinDesk>();
        else
            desk = std::make_unique<SwayDesk>();
    }

    // The program with that token, its requests logged.
    void start(const std::optional<std::string>& token) {
        logPath = desk->folder() + "/program" + std::to_string(++programs) + ".log";
        log.emplace(logPath);
        std::vector<std::string> environment = desk->clientEnvironment();
        environment.push_back("WAYLAND_DEBUG=client");
        if (token)
            environment.push_back("XDG_ACTIVATION_TOKEN=" + *token);
        program.emplace(wl::withStderrTo({{SPRINGCHAIN_EXECUTABLE}, {}}, logPath),
                        std::vector<std::string>{}, environment);
    }

    // Waits until the program has drawn some frames and the compositor has answered a sync the
    // program sent after its first: it has taken every request up to then, the activation
    // among them. Empty if so, and the program runs on without a line of its own; otherwise
    // what was seen.
    std::string answeredAfterFirstFrame() {
        const bool answered = program->waitFor([&] {
            log->update();
            const auto frames = log->toplevelFrames();
            if (frames.size() < 3)
                return false;
            for (const auto& done : log->eventsOn("wl_callback", "done"))
                if (done.line > frames.front().line)
                    return true;
            return false;
        });
        log->update();
        if (answered && program->running() && log->otherLines().empty())
            return "";
        return std::string(answered ? "" : "no sync answered after the first frame; ") +
               "program " +
               (program->running() ? "running" : describeStatus(*program->waitExit(0s))) +
               ", stderr: " + log->otherLines() + "; " + nameOf(GetParam()) + ": " + desk->log();
    }

    // The activations the program asked for, as "token", wl_surface@N.
    std::vector<std::string> activations() const {
        std::vector<std::string> found;
        for (const auto& request : log->requestsOn("xdg_activation_v1", "activate"))
            found.push_back(request.arguments);
        return found;
    }

    std::unique_ptr<Desk> desk;
    std::string logPath;
    std::optional<wl::ProtocolLog> log;
    std::optional<Process> program;
    int programs = 0;
};

TEST_P(Activation, TheLaunchersTokenIsHandedBackOnTheProgramsSurface) {
    Process launcher(TOKEN_LAUNCHER, {"springchain"}, desk->clientEnvironment());
    ASSERT_TRUE(desk->clickLauncher(launcher))
        << "the launcher's window was not shown; launcher: " << launcher.err()
        << "; compositor: " << desk->log();
    ASSERT_TRUE(launcher.waitFor([&] { return launcher.out().find('\n') != std::string::npos; }))
        << "no token; launcher " << (launcher.running() ? "running" : "ended") << ": "
        << launcher.err() << "; compositor: " << desk->log();
    const std::string token = launcher.out().substr(0, launcher.out().find('\n'));
    std::cout << "[  token   ] " << nameOf(GetParam()) << " gave the launcher \"" << token << "\""
              << std::endl;
    ASSERT_FALSE(token.empty());

    start(token);
    ASSERT_EQ(answeredAfterFirstFrame(), "");
    const std::vector<std::string> handed = activations();
    ASSERT_EQ(handed.size(), 1u) << "activate requests in the protocol log";
    EXPECT_EQ(handed[0], "\"" + token + "\", " + log->toplevel());
    const auto activate = log->requestsOn("xdg_activation_v1", "activate").front();
    const auto frames = log->toplevelFrames();
    EXPECT_GT(activate.line, frames.front().line) << "activated before its first picture";
    // As libwayland logged it, for the record.
    std::ifstream logged(logPath);
    for (std::string line; std::getline(logged, line);)
        if (line.find("xdg_activation_v1") != std::string::npos &&
            line.find(".activate(") != std::string::npos)
            std::cout << "[ activate ] " << line << std::endl;
    EXPECT_TRUE(launcher.running()) << launcher.err();
}

// Unknown to the compositor; empty; longer than one of libwayland's messages can carry, which
// would break the connection if it were sent. Without a token, nothing is asked.
TEST_P(Activation, ATokenTheCompositorCannotUseIsNoFault) {
    const struct {
        const char* name;
        std::optional<std::string> token;
        bool sent;
    } cases[] = {
        {"unknown", std::string("springchain-test-unknown-token"), true},
        {"empty", std::string(), false},
        {"5000 bytes", std::string(5000, 't'), false},
        {"none", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.token);
        ASSERT_EQ(answeredAfterFirstFrame(), "");
        const std::vector<std::string> handed = activations();
        if (c.sent)
            EXPECT_EQ(handed, std::vector<std::string>{"\"" + *c.token + "\", " + log->toplevel()});
        else
            EXPECT_EQ(handed, std::vector<std::string>{});
        program.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Under, Activation, ::testing::Values(Kind::kwin, Kind::sway),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

} // namespace
