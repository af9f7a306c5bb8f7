// The chain program at a scale of 1.5 on X (Xft.dpi 144), under Wine at 144 dpi and under KWin
// at 1.5: the pointer on the same unit, the chain at rest below it in the same device pixels on
// all three, and the same presses printing the same lines. The centres are printed for the
// record, and the three pictures saved side by side.

#include <X11/Xatom.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "scaledPicture.h"
#ifdef KWIN_EXECUTABLE
#include "nestedFixture.h"
#endif

using namespace e2e;

namespace {

constexpr double scale = 1.5;
constexpr int side = 300; // 200 units

// The first device pixel of a unit: a whole unit on every platform, and KWin's hair below it
// still counts as that unit.
int device(int units) {
    return static_cast<int>(std::lround(units * scale));
}

// What one platform shows and prints.
struct Seen {
    std::string platform;
    Image picture;
    std::optional<Discs> discs;
    std::string lines;
};

// The window's content on one platform, in device pixels, and input there.
struct Platform {
    std::function<Image()> grab;
    std::function<void(int, int)> movePointer;
    std::function<void(int, int)> click;
};

bool samePixels(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height &&
           std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin(),
                      [](Rgb p, Rgb q) { return p.r == q.r && p.g == q.g && p.b == q.b; });
}

// The same steps on each: the pointer brought in beside (100, 60) and onto it, the chain left
// until its picture stays the same for a while, then the presses.
void watch(Seen& seen, Process& program, const Platform& platform) {
    platform.movePointer(device(100) + 4, device(60));
    std::this_thread::sleep_for(150ms);
    platform.movePointer(device(100), device(60));
    Image before;
    auto since = Clock::now();
    const bool settled = program.waitFor([&] {
        const Image now = platform.grab();
        if (!samePixels(now, before))
            since = Clock::now();
        before = now;
        return now.width == side && Clock::now() - since >= 500ms;
    });
    seen.picture = before;
    EXPECT_TRUE(settled) << seen.platform << ": the chain did not come to rest";
    seen.discs = findDiscs(seen.picture);
    const size_t printed = program.out().size();
    platform.click(device(100), device(60));
    platform.click(device(37), device(151));
    program.waitFor([&] {
        const std::string out = program.out().substr(printed);
        return std::count(out.begin(), out.end(), '\n') >= 2;
    });
    program.readOutput();
    seen.lines = program.out().substr(printed);
}

Seen onX() {
    Seen seen{"X at Xft.dpi 144", {}, {}, {}};
    XServer server;
    Display* const dpy = server.display();
    const std::string resources = "Xft.dpi:\t144\n";
    XChangeProperty(dpy, RootWindow(dpy, 0), XInternAtom(dpy, "RESOURCE_MANAGER", False), XA_STRING,
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(dpy, False);
    server.movePointerTo(1279, 1023);
    Process program(SPRINGCHAIN_EXECUTABLE, {}, server.clientEnvironment());
    ProgramWindow window(server, program);
    if (!program.waitFor([&] {
            return window.size() == std::pair(side, side) &&
                   isGrey(window.grab().at(side - 1, side - 1), 204);
        })) {
        ADD_FAILURE() << seen.platform << ": no grey window; " << window.programState();
        return seen;
    }
    watch(seen, program,
          {[&] { return window.grab(); }, [&](int x, int y) { window.movePointer(x, y); },
           [&](int x, int y) { window.click(x, y); }});
    return seen;
}

#ifdef WINE_PREFIX
Seen underWineAt144() {
    Seen seen{"Wine at 144 dpi", {}, {}, {}};
    // Room for the window's first size in device pixels before the app's setup.
    XServer server("3200x2000x24");
    server.movePointerTo(3199, 1999);
    Process program(underWine(WINE_EXECUTABLE, WINE_PREFIX "-144dpi", WINDOWS_EXECUTABLE), {},
                    server.clientEnvironment());
    ProgramWindow window(server, program);
    if (!program.waitFor([&] {
            return window.size() == std::pair(side, side) &&
                   isGrey(window.grab().at(side - 1, side - 1), 204);
        })) {
        ADD_FAILURE() << seen.platform << ": no grey 300x300 window; " << window.programState();
        return seen;
    }
    watch(seen, program,
          {[&] { return window.grab(); }, [&](int x, int y) { window.movePointer(x, y); },
           [&](int x, int y) { window.click(x, y); }});
    return seen;
}
#endif

#ifdef KWIN_EXECUTABLE
Seen underKWinAt15() {
    Seen seen{"KWin at 1.5", {}, {}, {}};
    wl::Nested compositor(wl::Nested::Kind::kwin, scale);
    Process program(SPRINGCHAIN_EXECUTABLE, {}, compositor.clientEnvironment());
    nested::Box content;
    if (!program.waitFor([&] {
            content = nested::greyContent(compositor.grab());
            return content.width() == side && content.height() == side;
        })) {
        ADD_FAILURE() << seen.platform << ": no 300x300 grey content; " << program.err()
                      << compositor.log();
        return seen;
    }
    watch(seen, program,
          {[&] { return nested::crop(compositor.grab(), content); },
           [&](int x, int y) { compositor.movePointer(content.left + x, content.top + y); },
           [&](int x, int y) { compositor.click(content.left + x, content.top + y); }});
    return seen;
}
#endif

std::string describe(const Seen& seen) {
    if (!seen.discs)
        return seen.platform + ": no discs";
    std::ostringstream out;
    out << std::fixed << std::setprecision(1) << seen.platform << ": lead (" << seen.discs->lead.x
        << ", " << seen.discs->lead.y << ") " << seen.discs->lead.width << " wide, trail ("
        << seen.discs->trail.x << ", " << seen.discs->trail.y << ") " << seen.discs->trail.width
        << " wide";
    return out.str();
}

// The pictures in a row, a gap of white between them, as a PNG through ImageMagick where it
// is installed, and as a PPM beside it.
void saveSideBySide(const std::vector<Seen>& all, const std::string& path) {
    constexpr int gap = 10;
    Image row;
    row.width = static_cast<int>(all.size()) * (side + gap) - gap;
    row.height = side;
    row.pixels.assign(static_cast<size_t>(row.width * row.height), Rgb{255, 255, 255});
    for (size_t i = 0; i < all.size(); ++i) {
        const Image& picture = all[i].picture;
        for (int y = 0; y < std::min(side, picture.height); ++y)
            for (int x = 0; x < std::min(side, picture.width); ++x)
                row.pixels[static_cast<size_t>(y * row.width) + i * (side + gap) +
                           static_cast<size_t>(x)] = picture.at(x, y);
    }
    row.savePpm(path + ".ppm");
    const std::string command = "convert '" + path + ".ppm' '" + path + ".png' 2>/dev/null";
    if (std::system(command.c_str()) == 0)
        std::cout << "the three pictures: " << path << ".png\n";
    else
        std::cout << "the three pictures: " << path << ".ppm\n";
}

TEST(SamePicture, AtOneAndAHalfTheDiscsAndThePressLinesAgreeOnXWineAndKWin) {
#ifndef WINE_PREFIX
    GTEST_SKIP() << "no Wine or no springchain.exe: configure with -DSPRINGCHAIN_WINDOWS_EXE and "
                    "install wine (scripts/install-deps.sh test)";
#endif
#ifndef KWIN_EXECUTABLE
    GTEST_SKIP() << "no KWin nested in an Xvfb here (kwin_wayland, dbus-run-session: "
                    "scripts/install-deps.sh test)";
#endif
    std::vector<Seen> all;
    all.push_back(onX());
#ifdef WINE_PREFIX
    all.push_back(underWineAt144());
#endif
#ifdef KWIN_EXECUTABLE
    all.push_back(underKWinAt15());
#endif
    std::cout << "the model at rest: lead (" << 100 * scale << ", " << 90 * scale << "), trail ("
              << 100 * scale << ", " << 120 * scale << "), " << 40 * scale << " wide\n";
    for (const Seen& seen : all)
        std::cout << describe(seen) << "\n" << seen.lines;
    saveSideBySide(all, "/tmp/springchain-same-picture");

    const std::string lines = "[i][mousePressed] x: 100 y: 60\n"
                              "[i][mousePressed] x: 37 y: 151\n";
    for (const Seen& seen : all) {
        ASSERT_TRUE(seen.discs) << seen.platform << ": no discs";
        EXPECT_EQ(seen.lines, lines) << seen.platform;
    }
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const Discs &a = *all[i].discs, &b = *all[j].discs;
            const std::string both = describe(all[i]) + "; " + describe(all[j]);
            for (const auto& [one, other] :
                 {std::pair(a.lead, b.lead), std::pair(a.trail, b.trail)}) {
                EXPECT_LE(std::abs(one.x - other.x), 1) << both;
                EXPECT_LE(std::abs(one.y - other.y), 1) << both;
            }
        }
}

} // namespace
