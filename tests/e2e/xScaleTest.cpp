// The X window at the desktop's scale, Xft.dpi over 96, set on the Xvfb's root as xrdb sets
// it: 200x200 units drawn in device pixels, and the app given positions in units.

#include <X11/Xatom.h>
#include <cmath>
#include <cstring>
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

// The full screen, and a shape the app asks for, at 1.5 and then 2: the app hears them in
// units, a part of one counting as a whole one, and its view covers the window to the corner.
TEST_F(XScale, AFullScreenWindowAndAShapeAskedForAreInUnitsAtEveryScale) {
    struct Seen {
        double scale;
        std::pair<int, int> pixels;
        std::pair<int, int> units;
    };
    const struct {
        std::vector<std::string> args;
        Seen at144, at192;
    } cases[] = {
        // 853.3 x 682.7 at 1.5. A full-screen window keeps the screen's pixels.
        {{"fullscreen"}, {1.5, {1280, 1024}, {854, 683}}, {2, {1280, 1024}, {640, 512}}},
        {{"window", "150", "100"}, {1.5, {225, 150}, {150, 100}}, {2, {300, 200}, {150, 100}}},
    };
    const auto lastHeard = [&] {
        const std::string& out = program->out();
        const size_t at = out.rfind("resized ");
        return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    };
    const auto sees = [&](const Seen& seen) {
        SCOPED_TRACE("at scale " + std::to_string(seen.scale));
        scale = seen.scale;
        EXPECT_TRUE(program->waitFor([&] { return window->size() == seen.pixels; }))
            << "window is " << window->size().first << "x" << window->size().second << "; "
            << window->programState();
        const auto [width, height] = seen.units;
        const std::string heard = "resized " + std::to_string(width) + " " + std::to_string(height);
        EXPECT_TRUE(program->waitFor([&] { return lastHeard() == heard; })) << lastHeard();
        // The disc's centre, 10 units from the view's corner, with grey above it.
        const int x = pixels(width - 10), y = pixels(height - 10);
        EXPECT_TRUE(program->waitFor([&] {
            const Image image = window->grab();
            return image.contains(x, y) && image.at(x, y).r < 60 &&
                   isGrey(image.at(x, y - pixels(15)), 204, 10);
        })) << "no disc at ("
            << x << ", " << y << ")";
        const size_t printed = program->out().size();
        window->click(pixels(100), pixels(50));
        EXPECT_TRUE(program->waitFor([&] {
            return program->out().find("pressed 100 50\n", printed) != std::string::npos;
        })) << program->out().substr(printed);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        setResources(resourcesAt("144"));
        server.movePointerTo(1279, 1023);
        program.emplace(SHAPE_PROGRAM, c.args, server.clientEnvironment());
        window.emplace(server, *program);
        sees(c.at144);
        setResources(resourcesAt("192"));
        sees(c.at192);
        EXPECT_EQ(program->err(), "");
        window.reset();
        program.reset();
    }
}

} // namespace
