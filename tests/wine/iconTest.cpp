// springchain.exe's icons as Wine hands them to the X desktop, whose title bars, task bars and
// window switchers show them: the large and the small one, both the program's own.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "chainProgram.h"
#include "harness.h"
#include "netWm.h"

using namespace e2e;

namespace {

// The largest difference of a colour channel, weighted by the opacity both pictures give it.
int difference(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (const int shift : {0, 8, 16, 24}) {
            const int alpha = static_cast<int>(std::min(a[i] >> 24, b[i] >> 24) & 0xff);
            const int ca = static_cast<int>(a[i] >> shift & 0xff);
            const int cb = static_cast<int>(b[i] >> shift & 0xff);
            most =
                std::max(most, shift == 24 ? std::abs(ca - cb) : std::abs(ca - cb) * alpha / 255);
        }
    return most;
}

TEST(WineIcons, TheWindowHasTheProgramsLargeAndSmallIcon) {
    XServer server;
    Process native(NATIVE_EXECUTABLE, std::vector<std::string>{}, server.clientEnvironment());
    Process program(chainProgram(), {}, server.clientEnvironment());
    std::map<unsigned long, std::vector<unsigned long>> own, icons;
    {
        ProgramWindow nativeWindow(server, native);
        own = iconsOf(server.display(), nativeWindow.id());
    }
    ProgramWindow window(server, program);
    // Wine sets the icon on its X window as it maps it; polled, as it may come a little later.
    pollUntil(
        [&] {
            icons = iconsOf(server.display(), window.id());
            return icons.count(32) && icons.count(16);
        },
        defaultTimeout);
    ASSERT_TRUE(icons.count(32)) << "no large icon; " << window.programState();
    ASSERT_TRUE(icons.count(16)) << "no small icon; " << window.programState();
    ASSERT_TRUE(own.count(32) && own.count(16)) << "the Linux build's window has no icon";
    // The same drawing: the .ico's pictures and the PNGs are made alike from it.
    EXPECT_LE(difference(icons[32], own[32]), 24);
    EXPECT_LE(difference(icons[16], own[16]), 24);
}

} // namespace
