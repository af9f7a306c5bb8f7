// The X window at the desktop's scale, Xft.dpi over 96, set on the Xvfb's root as xrdb sets
// it: 200x200 units drawn in device pixels, and the app given positions in units.

#include <X11/Xatom.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chainProgram.h"
#include "harness.h"
#include "scaledPicture.h"

using namespace e2e;

namespace {

// What xrdb leaves on a desktop's root, around its Xft.dpi.
std::string resourcesAt(const std::string& dpi) {
    return "Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t" + dpi + "\nXft.hinting:\t1\n";
}

class XScale : public ::testing::Test {
  protected:
    // The root's resources replaced, or taken away with none.
    void setResources(const std::optional<std::string>& resources) {
        Display* const dpy = server.display();
        const Atom property = XInternAtom(dpy, "RESOURCE_MANAGER", False);
        if (resources)
            XChangeProperty(dpy, RootWindow(dpy, 0), property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(resources->data()),
                            static_cast<int>(resources->size()));
        else
            XDeleteProperty(dpy, RootWindow(dpy, 0), property);
        XSync(dpy, False);
    }

    void start(double scale) {
        // Out of the window's way, so that nothing moves the chain unasked.
        server.movePointerTo(1279, 1023);
        program.emplace(chainProgram(), std::vector<std::string>{}, server.clientEnvironment());
        window.emplace(server, *program);
        ASSERT_EQ(showsAt(scale), "");
    }

    int pixels(int units) const { return static_cast<int>(std::lround(units * scale)); }

    // Waits until the window is 200 units across at that scale and drawn on grey to its far
    // corner. Empty if so, otherwise what was seen instead.
    std::string showsAt(double newScale) {
        scale = newScale;
        const int side = pixels(200);
        if (!program->waitFor([&] { return window->size() == std::pair(side, side); }))
            return "window is " + std::to_string(window->size().first) + "x" +
                   std::to_string(window->size().second) + "; " + window->programState();
        if (!program->waitFor([&] {
                const Image image = window->grab();
                return image.width == side && isGrey(image.at(side - 1, side - 1), 204);
            }))
            return "no grey frame; " + window->programState();
        return "";
    }

    // With the pointer on the middle of unit (p, q), the chain comes to rest below it where the
    // model puts it, drawn in device pixels; a press on the first device pixel of unit (p, q)
    // prints it, and one on the pixel before prints the unit before.
    void followsThePointerInUnits(int p, int q) {
        const std::string at = "(" + std::to_string(p) + ", " + std::to_string(q) + ")";
        SCOPED_TRACE("pointer at " + at + " at scale " + std::to_string(scale));
        window->movePointer(static_cast<int>(std::lround((p + 0.5) * scale)),
                            static_cast<int>(std::lround((q + 0.5) * scale)));
        std::string mismatch;
        EXPECT_TRUE(program->waitFor([&] {
            mismatch = chainMismatch(inUnits(window->grab(), scale), p, q);
            return mismatch.empty();
        })) << "no chain at rest below "
            << at << ": " << mismatch << "; " << window->programState();
        // Until the chain has settled to the last fraction of a device pixel.
        EXPECT_TRUE(program->waitFor([&] {
            mismatch = deviceMismatch(window->grab(), p, q, scale);
            return mismatch.empty();
        })) << mismatch;

        const size_t printed = program->out().size();
        window->click(pixels(p), pixels(q));
        window->click(pixels(p) - 1, pixels(q) - 1, Button3);
        const std::string lines = "[i][mousePressed] x: " + std::to_string(p) +
                                  " y: " + std::to_string(q) +
                                  "\n[i][mousePressed] x: " + std::to_string(p - 1) +
                                  " y: " + std::to_string(q - 1) + "\n";
        program->waitFor([&] { return program->out().size() >= printed + lines.size(); });
        EXPECT_EQ(program->out().substr(printed), lines);
    }

    XServer server;
    std::optional<Process> program;
    std::optional<ProgramWindow> window;
    double scale = 1;
};

class XScaleAtDpi : public XScale, public ::testing::WithParamInterface<int> {};

TEST_P(XScaleAtDpi, Draws200UnitsInDevicePixelsAndPrintsPressesInUnits) {
    setResources(resourcesAt(std::to_string(GetParam())));
    ASSERT_NO_FATAL_FAILURE(start(GetParam() / 96.0));
    followsThePointerInUnits(100, 50);
    followsThePointerInUnits(40, 110);
}

INSTANTIATE_TEST_SUITE_P(, XScaleAtDpi, ::testing::Values(96, 144, 192),
                         [](const auto& info) { return "XftDpi" + std::to_string(info.param); });

TEST_F(XScale, TheWindowFollowsTheDesktopsScaleWhileRunning) {
    ASSERT_NO_FATAL_FAILURE(start(1));
    followsThePointerInUnits(100, 50);
    const struct {
        std::optional<std::string> resources;
        double scale;
        int p, q;
    } steps[] = {
        {resourcesAt("144"), 1.5, 60, 100},
        {resourcesAt("192"), 2, 150, 30},
        {std::nullopt, 1, 100, 50},
    };
    for (const auto& step : steps) {
        setResources(step.resources);
        ASSERT_EQ(showsAt(step.scale), "");
        followsThePointerInUnits(step.p, step.q);
    }
    EXPECT_EQ(program->err(), "");
}

// Full screen, and game mode, which takes the screen as it is, at 1.5 and then at 2: the window
// keeps the screen's pixels, the app hears their size in units, a part of one counting as a
// whole one, and its view covers them to the far corner.
TEST_F(XScale, AFullScreenWindowIsHeardInUnitsAndItsViewCoversTheScreen) {
    // The screen is 853.3 x 682.7 units at 1.5.
    const struct {
        const char* dpi;
        double scale;
        int width, height; // in units
    } steps[] = {{"144", 1.5, 854, 683}, {"192", 2, 640, 512}};
    const auto lastSize = [&] {
        const std::string& out = program->out();
        const size_t at = out.rfind("size ");
        return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    };
    for (const char* mode : {"1", "2"}) {
        SCOPED_TRACE(std::string("mode ") + mode);
        for (const auto& s : steps) {
            SCOPED_TRACE(std::string("at Xft.dpi ") + s.dpi);
            setResources(resourcesAt(s.dpi));
            if (!program) {
                server.movePointerTo(1279, 1023);
                program.emplace(WINDOW_MODES_EXECUTABLE, std::vector<std::string>{mode},
                                server.clientEnvironment());
                window.emplace(server, *program);
            }
            scale = s.scale;
            const std::string size =
                "size " + std::to_string(s.width) + " " + std::to_string(s.height);
            EXPECT_TRUE(program->waitFor([&] { return lastSize() == size; }))
                << lastSize() << "; " << window->programState();
            EXPECT_EQ(window->size(), std::pair(1280, 1024));
            // The disc 50 units in from the view's bottom right corner, 40 across, and the
            // background beyond it to the screen's corner.
            const int x = pixels(s.width - 50), y = pixels(s.height - 50);
            std::string problems;
            EXPECT_TRUE(program->waitFor([&] {
                const Image image = window->grab();
                problems.clear();
                if (image.at(x, y).r > 60 || image.at(x + pixels(18), y).r > 60)
                    problems +=
                        "no disc at (" + std::to_string(x) + ", " + std::to_string(y) + ") ";
                if (!isGrey(image.at(x + pixels(22), y), 204) ||
                    !isGrey(image.at(image.width - 1, image.height - 1), 204))
                    problems += "no background beyond it ";
                return problems.empty();
            })) << problems;
            const size_t printed = program->out().size();
            window->click(pixels(100), pixels(50));
            EXPECT_TRUE(program->waitFor([&] {
                return program->out().find("x: 100 y: 50\n", printed) != std::string::npos;
            })) << program->out().substr(printed);
        }
        EXPECT_EQ(program->err(), "");
        window.reset();
        program.reset();
    }
}

// Xft.dpi as a user or a tool may leave it, through xrdb: a typo, nonsense, an overflow. The
// program goes on at scale 1, saying once what it ignored, in a window no larger than the
// screen, drawn in buffers no larger than a normal run's; a scale it takes but that would not
// fit the screen is lowered until it does.
struct OddDpi {
    const char* dpi;
    const char* screen;
    int side; // the window's, in device pixels
    bool ignored;
    int workHeight = 0; // of a _NET_WORKAREA as wide as the screen, where a desktop sets one
};

void PrintTo(const OddDpi& odd, std::ostream* out) {
    *out << "Xft.dpi " << odd.dpi << " on " << odd.screen;
    if (odd.workHeight)
        *out << " with a work area " << odd.workHeight << " high";
}

class XScaleOddDpi : public ::testing::TestWithParam<OddDpi> {
  protected:
    // The program run through a press and Escape in a side x side window: its peak resident
    // memory in KiB, what it said on stderr in `said`.
    long runOnce(int side) {
        const auto [width, height] = screenSize();
        server.movePointerTo(width - 1, height - 1);
        Process program(chainProgram(), {}, server.clientEnvironment());
        ProgramWindow window(server, program);
        EXPECT_EQ(pressesAndEndsOnEscape(program, window, side), "");
        said = program.err();
        return program.usage().ru_maxrss;
    }

    std::pair<int, int> screenSize() const {
        Display* const dpy = server.display();
        return {DisplayWidth(dpy, 0), DisplayHeight(dpy, 0)};
    }

    XServer server{GetParam().screen};
    std::string said;
};

TEST_P(XScaleOddDpi, GoesOnInAWindowThatFitsTheScreen) {
    const OddDpi& odd = GetParam();
    const long normal = runOnce(200);
    ASSERT_EQ(said, "");
    server.loadResources(resourcesAt(odd.dpi));
    if (odd.workHeight) {
        Display* const dpy = server.display();
        const long area[] = {0, 0, screenSize().first, odd.workHeight};
        XChangeProperty(dpy, RootWindow(dpy, 0), XInternAtom(dpy, "_NET_WORKAREA", False),
                        XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(area), 4);
        XSync(dpy, False);
    }
    const long peak = runOnce(odd.side);
    if (odd.ignored) {
        EXPECT_EQ(said.rfind("springchain: ignored the desktop's scale", 0), 0u) << said;
        EXPECT_NE(said.find("(Xft.dpi " + std::string(odd.dpi) + ")"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_LE(peak, normal * 11 / 10) << "KiB at peak, against " << normal << " normally";
    } else {
        EXPECT_EQ(said, "");
    }
}

INSTANTIATE_TEST_SUITE_P(, XScaleOddDpi,
                         ::testing::Values(OddDpi{"large", "1280x1024x24", 200, true},
                                           OddDpi{"0", "1280x1024x24", 200, true},
                                           OddDpi{"-144", "1280x1024x24", 200, true},
                                           OddDpi{"2147483648", "1280x1024x24", 200, true},
                                           OddDpi{"1e400", "1280x1024x24", 200, true},
                                           OddDpi{"1920", "1280x1024x24", 200, true},
                                           OddDpi{"9600", "1280x1024x24", 200, true},
                                           // 5 is a scale, but 1000 pixels are more than 600
                                           OddDpi{"480", "800x600x24", 600, false},
                                           // 2.5 in a work area 300 pixels high
                                           OddDpi{"240", "1280x1024x24", 300, false, 300}),
                         [](const auto& info) {
                             std::string name = std::string("XftDpi") + info.param.dpi;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

} // namespace
