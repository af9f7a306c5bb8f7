// Launched as a desktop's menu launches a program on X: with the launcher's startup ID in
// DESKTOP_STARTUP_ID, the window carries it as it is first mapped, and once it is mapped one
// whole `remove` message with that ID comes on the root, as a listener of the tests' own hears
// it; without the ID nothing comes. Under openbox and kwin_x11, whose launch feedback reads
// both.

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "startupListener.h"
#include "windowManager.h"

using namespace e2e;

namespace {} // namespace

namespace e2e {

// Names in failure reports, in place of raw bytes.
void PrintTo(WindowManager::Kind kind, std::ostream* out) {
    *out << WindowManager::name(kind);
}

} // namespace e2e

namespace {

class X11StartupNotification : public ::testing::TestWithParam<WindowManager::Kind> {};

TEST_P(X11StartupNotification, TheLaunchersIdComesBackOnceInARemoveMessageAfterTheMap) {
    const WindowManager::Kind kind = GetParam();
    if (!WindowManager::installed(kind))
        GTEST_SKIP() << WindowManager::name(kind) << " is not installed "
                     << "(scripts/install-deps.sh test)";
    std::string long300 = "springchain-test \"quoted\" and \\backslashed\\ ";
    while (long300.size() < 300)
        long300 += "more words \"and quotes\" ";
    long300.resize(300);
    // An ID the protocol cannot carry is left, and the program runs as if it had none.
    const struct {
        const char* name;
        std::optional<std::string> id;
        bool handedBack;
    } cases[] = {
        {"a launcher's ID", std::string("springchain-test_TIME1234"), true},
        {"300 bytes with quotes and spaces", long300, true},
        {"20000 bytes", std::string(20000, 'x'), true},
        {"no ID", std::nullopt, false},
        {"empty", std::string(), false},
        {"not UTF-8", std::string("springchain-test-\xff\xfe"), false},
    };
    XServer server("1024x768x24");
    WindowManager manager(server, kind);
    server.movePointerTo(1023, 767);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartupListener listener(server.name());
        std::vector<std::string> env = server.clientEnvironment();
        if (c.id)
            env.push_back("DESKTOP_STARTUP_ID=" + *c.id);
        Process program(SPRINGCHAIN_EXECUTABLE, {}, env, {"DESKTOP_STARTUP_ID"});
        std::optional<ProgramWindow> found;
        try {
            found.emplace(server, program);
        } catch (const std::runtime_error& e) {
            FAIL() << e.what() << "; " << WindowManager::name(kind) << ": " << manager.log();
        }
        ProgramWindow& window = *found;
        // Frames swapped after the map: the server took whatever the program sent as it saw
        // the map before them.
        ASSERT_TRUE(window.waitFrames(3)) << window.programState();
        if (c.handedBack)
            program.waitFor([&] { return !listener.messages().empty(); });
        const std::vector<StartupListener::Message> messages = listener.messages();
        for (const auto& message : messages)
            std::cout << "[ listened ] " << WindowManager::name(kind) << ", " << c.name << ": "
                      << (message.text.size() > 400 ? message.text.substr(0, 400) + "…"
                                                    : message.text)
                      << std::endl;
        EXPECT_EQ(listener.strayPieces(), 0);
        EXPECT_EQ(listener.startupIdAtMap(window.id()), c.handedBack ? c.id : std::nullopt)
            << "the window's _NET_STARTUP_ID";
        if (!c.handedBack) {
            EXPECT_EQ(messages.size(), 0u);
            EXPECT_TRUE(program.running()) << window.programState();
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, "remove") << messages[0].text;
        EXPECT_EQ(messages[0].values, (std::map<std::string, std::string>{{"ID", *c.id}}))
            << messages[0].text;
        EXPECT_TRUE(listener.cameAfterMapOf(messages[0], window.id()))
            << "the message came before the window was mapped";
        EXPECT_TRUE(program.running()) << window.programState();
    }
}

INSTANTIATE_TEST_SUITE_P(Under, X11StartupNotification,
                         ::testing::Values(WindowManager::Kind::openbox, WindowManager::Kind::kwin),
                         [](const auto& info) {
                             return info.param == WindowManager::Kind::openbox ? "Openbox" : "KWin";
                         });

} // namespace
