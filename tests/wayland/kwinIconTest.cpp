// The program's own icon in KWin's title bar, at its left in the window menu's button: run from
// a build, with no desktop file installed, KWin would draw the Wayland logo there instead.

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "linux/programIcon.h"
#include "nestedFixture.h"
#include "titleBarIcon.h"

using namespace nested;

namespace {

class KWinIcon : public NestedTest {
  protected:
    KWinIcon() : NestedTest(wl::Nested::Kind::kwin, 1, true) {}
};

// KWIN_TITLE_BAR_PICTURE names a file for the window as it was last seen, title bar and all.
TEST_F(KWinIcon, TheTitleBarShowsTheProgramsIconWhereTheProtocolIsOffered) {
    log->update();
    // A log without the globals would skip the test for want of it.
    ASSERT_TRUE(log->offered("xdg_wm_base")) << failure("no globals in the protocol log");
    if (!log->offered("xdg_toplevel_icon_manager_v1"))
        GTEST_SKIP() << "this KWin does not offer xdg-toplevel-icon-v1";
    if (!WAYLAND_ICON_BUILT)
        GTEST_SKIP() << "this release's wayland-protocols has no xdg-toplevel-icon-v1: the "
                        "program is built without it";
    const e2e::Icons icons =
        e2e::iconsIn(std::vector<unsigned long>(ofProgramIcon, ofProgramIcon + ofProgramIconSize));
    std::string problem;
    TitleBar bar;
    // KWin draws the icon once it has read it, a frame or more after the window's first.
    const bool shown = program->waitFor([&] {
        shot = compositor.grab();
        content = greyContent(shot);
        bar = titleBar(shot, content);
        if (content.width() < 1 || bar.bottom - bar.top < 12) {
            problem = "no title bar";
            return false;
        }
        // Its left half, clear of the buttons at the right; from its third row and fifth
        // column, clear of its top edge and its rounded corner.
        const Image left =
            crop(shot, Box{content.left, bar.top, content.left + content.width() / 2, bar.bottom});
        problem = e2e::titleBarIconMismatch(left, bar.colour, icons, 4, 2);
        return problem.empty();
    });
    if (const char* path = std::getenv("KWIN_TITLE_BAR_PICTURE"); path && content.width() > 0)
        crop(shot, Box{std::max(0, content.left - 10), std::max(0, bar.top - 10),
                       std::min(shot.width - 1, content.right + 10),
                       std::min(shot.height - 1, content.bottom + 10)})
            .savePpm(path);
    EXPECT_TRUE(shown) << failure(problem);
    EXPECT_EQ(err(), "");
}

} // namespace
