// springchain.exe under Wine with Windows' display at 150 % and 200 %: a window of 200x200 units
// in device pixels, the chain drawn in them where the pointer is in units, and presses printed
// in units. At 100 % the end-to-end tests run it as they run the Linux build.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "harness.h"
#include "scaledPicture.h"

using namespace e2e;

namespace {

struct Press {
    int x, y;        // device pixels in the window
    unsigned button; // X's
    const char* line;
};

struct Scale {
    unsigned dpi;
    double factor;
    std::vector<Press> presses;
};

void PrintTo(const Scale& scale, std::ostream* out) {
    *out << scale.dpi << " dpi";
}

int brightness(Rgb c) {
    return std::max({c.r, c.g, c.b});
}

// An empty string if the picture at that scale shows the chain at rest below (p, q), in units,
// drawn in device pixels: each disc 40 units across in them and centred where the chain puts
// it at rest, (p, q + 30) and (p, q + 60), within a device pixel; its edge sharp, going from the
// grey to the disc within one pixel, not in the ramp of a picture scaled up. Otherwise what
// differs.
std::string discMismatch(const Image& image, int p, int q, double scale) {
    const std::optional<Discs> discs = findDiscs(image);
    if (!discs)
        return "no discs";
    std::string problems;
    const double diameter = 40 * scale;
    const double x = p * scale;
    for (const int dy : {30, 60}) {
        const double y = (q + dy) * scale;
        const std::string name = dy == 30 ? "lead" : "trail";
        const Disc& disc = dy == 30 ? discs->lead : discs->trail;
        if (std::abs(disc.left() - (x - diameter / 2)) > 1 ||
            std::abs(disc.right() - (x + diameter / 2)) > 1)
            problems += "the " + name + " disc spans x " + std::to_string(disc.left()) + ".." +
                        std::to_string(disc.right()) + "; ";
        if (std::abs(disc.y - y) > 1)
            problems += "the " + name + " disc is centred at y " + std::to_string(disc.y) + "; ";
        int between = 0;
        const int row = static_cast<int>(disc.y);
        for (int i = static_cast<int>(std::lround(disc.left())) - 1;
             i >= 0 && brightness(image.at(i, row)) < 190; --i)
            ++between;
        if (between > 1)
            problems += "the " + name + " disc's edge is a ramp of " + std::to_string(between) +
                        " pixels; ";
    }
    return problems;
}

class Scaled : public ::testing::TestWithParam<Scale> {
  protected:
    // Opens the program's window and waits until it is as large as the scale makes 200 units
    // and shows a grey frame, when it takes input.
    void start() {
        server.movePointerTo(screenWidth - 1, screenHeight - 1);
        const std::string prefix = WINE_PREFIX "-" + std::to_string(GetParam().dpi) + "dpi";
        program.emplace(underWine(WINE_EXECUTABLE, prefix, SPRINGCHAIN_EXECUTABLE),
                        std::vector<std::string>{}, server.clientEnvironment());
        window.emplace(server, *program);
        ASSERT_TRUE(program->waitFor([&] { return window->size() == std::pair(side, side); }))
            << "the window is " << window->size().first << "x" << window->size().second << "; "
            << window->programState();
        ASSERT_TRUE(program->waitFor([&] {
            return isGrey(window->grab().at(side - 1, side - 1), 204);
        })) << "no grey frame; "
            << window->programState();
    }

    // Device pixels in the middle of a unit.
    int device(int units) const {
        return static_cast<int>(std::lround((units + 0.5) * GetParam().factor));
    }

    // Room for the window's first 1024x768 units at 200 %, which it has until the app's setup:
    // a window that does not fit is moved onto the screen by the tests' window, and Wine 10
    // goes on mapping the pointer to where it had put it.
    static constexpr int screenWidth = 3200, screenHeight = 2000;
    const int side = static_cast<int>(std::lround(200 * GetParam().factor));
    XServer server{std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24"};
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
};

TEST_P(Scaled, DrawsTheChainInDevicePixelsBelowThePointerInUnits) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Image first = window->grab();
    for (const auto& [x, y] :
         {std::pair(side - 1, 0), std::pair(0, side - 1), std::pair(side - 1, side - 1)})
        EXPECT_TRUE(isGrey(first.at(x, y), 204, 0)) << "at device (" << x << ", " << y << ")";
    for (const auto& [p, q] : {std::pair(100, 60), std::pair(40, 100)}) {
        SCOPED_TRACE("pointer at (" + std::to_string(p) + ", " + std::to_string(q) + ") units");
        window->movePointer(device(p), device(q));
        std::string mismatch;
        const bool settled = program->waitFor([&] {
            mismatch = discMismatch(window->grab(), p, q, GetParam().factor);
            return mismatch.empty();
        });
        if (!settled) {
            window->grab().savePpm(std::string("scale") + std::to_string(GetParam().dpi) + ".ppm");
            ADD_FAILURE() << mismatch << window->programState();
        }
    }
}

TEST_P(Scaled, PressesAndWheelNotchesPrintTheirPositionInUnits) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::string expected;
    for (const Press& press : GetParam().presses) {
        window->click(press.x, press.y, press.button);
        expected += press.line;
        expected += '\n';
        // One at a time, so that a missing line shows which.
        program->waitFor([&] { return program->out().size() >= expected.size(); });
    }
    EXPECT_EQ(program->out(), expected);
}

// Device pixels just either side of a whole unit, the corners, and a wheel notch (button 4,
// away), which the program prints as a press too.
INSTANTIATE_TEST_SUITE_P(
    , Scaled,
    ::testing::Values(Scale{144,
                            1.5,
                            {{0, 0, Button1, "[i][mousePressed] x: 0 y: 0"},
                             {151, 91, Button1, "[i][mousePressed] x: 100 y: 60"},
                             {149, 89, Button3, "[i][mousePressed] x: 99 y: 59"},
                             {299, 298, Button1, "[i][mousePressed] x: 199 y: 198"},
                             {45, 270, Button4, "[i][mousePressed] x: 30 y: 180"}}},
                      Scale{192,
                            2,
                            {{0, 0, Button1, "[i][mousePressed] x: 0 y: 0"},
                             {201, 121, Button1, "[i][mousePressed] x: 100 y: 60"},
                             {199, 119, Button3, "[i][mousePressed] x: 99 y: 59"},
                             {399, 398, Button1, "[i][mousePressed] x: 199 y: 199"},
                             {60, 360, Button4, "[i][mousePressed] x: 30 y: 180"}}}),
    [](const auto& info) { return "At" + std::to_string(info.param.dpi) + "Dpi"; });

// Windows' DPI as a registry edit may leave it: LogPixels no desktop sets. The program goes on
// at 100 %, saying once what it ignored, in a 200x200 window, its memory that of a normal run,
// and a press works. Each value is set in a prefix of its own, live in its wineserver, and read
// as the program starts.
class OddLogPixels : public ::testing::Test {
  protected:
    void setLogPixels(const std::string& dpi) {
        Process reg(underWine(WINE_EXECUTABLE, prefix, "reg"),
                    {"add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                     "/d", dpi, "/f"},
                    {}, {"DISPLAY"});
        const std::optional<int> status = reg.waitExit();
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << reg.err();
    }

    // The program run through a press and Escape in a 200x200 window: its peak resident memory
    // in KiB, what it said on stderr in `said`.
    long runOnce() {
        server.movePointerTo(1279, 1023);
        Process program(underWine(WINE_EXECUTABLE, prefix, SPRINGCHAIN_EXECUTABLE), {},
                        server.clientEnvironment());
        ProgramWindow window(server, program);
        EXPECT_EQ(pressesAndEndsOnEscape(program, window), "");
        said = program.err();
        return program.usage().ru_maxrss;
    }

    const std::string prefix = WINE_PREFIX "-96dpi";
    XServer server;
    std::string said;
};

// Beyond them Wine itself gives up: at 9600 Wine 8's own title bar is taller than the screen,
// and at 2147483648 it makes no window at all; the program's part, ignoring such a scale, is the
// unit tests' and the X tests' too.
TEST_F(OddLogPixels, GoesOnAt100PercentInA200By200Window) {
    ASSERT_NO_FATAL_FAILURE(setLogPixels("96"));
    const long normal = runOnce();
    ASSERT_EQ(said, "");
    struct Case {
        const char* dpi;
        const char* said; // "" for nothing
    };
    std::vector<Case> cases = {{"0", ""}}; // no DPI at all, which Windows reads as 96
    // Wine 8 keeps the window at the app's size whatever the DPI; Wine 10 frames it by a DPI
    // beyond Windows' range itself, so there the program cannot be told from Wine.
    Process version(WINE_EXECUTABLE, {"--version"});
    version.waitExit();
    if (version.out().rfind("wine-8.", 0) == 0)
        cases.insert(cases.end(),
                     {{"960", "springchain: ignored the desktop's scale 10 (960 DPI)"},
                      {"1920", "springchain: ignored the desktop's scale 20 (1920 DPI)"},
                      {"24", "springchain: ignored the desktop's scale 0.25 (24 DPI)"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LogPixels ") + c.dpi);
        ASSERT_NO_FATAL_FAILURE(setLogPixels(c.dpi));
        const long peak = runOnce();
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_LE(peak, normal * 11 / 10) << "KiB at peak, against " << normal << " normally";
    }
}

} // namespace
