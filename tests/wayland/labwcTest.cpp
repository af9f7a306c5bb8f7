// The real program under labwc, the desktop of Raspberry Pi OS, headless: its title bar, which
// labwc draws as the program asks through xdg-decoration, the content, a press and the close
// button. Input through wayvnc, pictures through grim.

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "compositor.h"
#include "nestedFixture.h"
#include "protocolLog.h"

using namespace nested;
using e2e::describeStatus;

namespace {

struct Output {
    int width, height;
};

void PrintTo(const Output& output, std::ostream* out) {
    *out << output.width << "x" << output.height;
}

class Labwc : public ::testing::TestWithParam<Output> {
  protected:
    void SetUp() override {
        if (!LABWC_FOUND)
            GTEST_SKIP() << "labwc is not installed (Debian 13 has it; Debian 12 has none): "
                            "scripts/install-deps.sh test installs it where the release has it";
        compositor.emplace(wl::Compositor::Kind::labwc);
        compositor->setOutputMode(GetParam().width, GetParam().height);
        vnc.emplace(*compositor);
        // Its requests logged, to tell labwc's title bar from one the program would draw.
        std::vector<std::string> environment = compositor->clientEnvironment();
        environment.push_back("WAYLAND_DEBUG=client");
        const std::string logPath = compositor->sandbox().folder() + "/program.log";
        log.emplace(logPath);
        program.emplace(wl::withStderrTo({{SPRINGCHAIN_EXECUTABLE}, {}}, logPath),
                        std::vector<std::string>{}, environment);
        ASSERT_TRUE(program->waitFor([&] {
            shot = compositor->grab(0, 0, GetParam().width, GetParam().height);
            content = greyContent(shot);
            return content.width() == 200 && content.height() == 200;
        })) << failure("no 200x200 grey content");
    }

    std::string failure(const std::string& what) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string picture = std::string(test->test_suite_name()) + "-" + test->name() + ".ppm";
        std::replace(picture.begin(), picture.end(), '/', '_');
        shot.savePpm(picture);
        return what + "; content spans x " + std::to_string(content.left) + ".." +
               std::to_string(content.right) + ", y " + std::to_string(content.top) + ".." +
               std::to_string(content.bottom) + " (output saved as " + picture + "); program " +
               (program->running() ? "running" : describeStatus(*program->waitExit(0s))) +
               ", stderr: " + (log->update(), log->otherLines()) + "; labwc: " + compositor->log();
    }

    std::optional<wl::Compositor> compositor;
    std::optional<wl::VncInput> vnc;
    std::optional<wl::ProtocolLog> log;
    std::optional<e2e::Process> program;
    e2e::Image shot;
    Box content;
};

TEST_P(Labwc, ItsTitleBarIsAboveTheContentAPressPrintsAndTheCloseButtonEndsIt) {
    const TitleBar bar = titleBar(shot, content);
    EXPECT_GE(bar.bottom - bar.top + 1, 16) << failure("no title bar");
    // labwc's own theme is a light grey, near the content's.
    EXPECT_FALSE(near(bar.colour, {204, 204, 204}, 10))
        << failure("the title bar is the content's grey");
    // labwc's, through xdg-decoration, not libdecor's, which would draw in subsurfaces.
    log->update();
    EXPECT_TRUE(log->offered("zxdg_decoration_manager_v1"));
    EXPECT_EQ(log->toplevelSubsurfaces(), 0) << failure("a title bar of the program's own");
    // Iconify, maximise and close at the right, labwc's default; at the left, the window's
    // icon where the theme gives it one.
    const auto atLeft = std::count_if(bar.buttons.begin(), bar.buttons.end(), [&](const auto& b) {
        return b.first < content.left + content.width() / 2;
    });
    ASSERT_EQ(bar.buttons.size() - static_cast<size_t>(atLeft), 3u)
        << failure("not three buttons at the right");
    EXPECT_LE(atLeft, 1) << failure("more than the icon at the left");

    vnc->click(content.left + 100, content.top + 50, 1);
    EXPECT_TRUE(program->waitFor([&] {
        return program->out().find("[i][mousePressed] x: 100 y: 50\n") != std::string::npos;
    })) << failure("no press line: " + program->out());

    vnc->click(bar.buttons.back().first, bar.buttons.back().second, 1);
    const std::optional<int> status = program->waitExit(promptly);
    ASSERT_TRUE(status) << failure("the close button did not end it");
    EXPECT_EQ(describeStatus(*status), "exited with 0");
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 100 y: 50\n");
    log->update();
    EXPECT_EQ(log->otherLines(), "");
}

// The Raspberry Pi's touch display, and an older laptop's screen.
INSTANTIATE_TEST_SUITE_P(On, Labwc, ::testing::Values(Output{1024, 768}, Output{800, 480}),
                         [](const ::testing::TestParamInfo<Output>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
