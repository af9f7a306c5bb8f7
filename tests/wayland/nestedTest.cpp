// The real program under a desktop's compositor that a developer tries it in: GNOME's mutter,
// which leaves the title bar to the program's libdecor, or KDE Plasma's KWin, which draws its
// own. Nested in an Xvfb, driven through XTest and judged by the Xvfb's pixels. Built once for
// each, COMPOSITOR naming it.

#include <algorithm>
#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

#include "nestedFixture.h"

using namespace nested;

namespace {

class COMPOSITOR : public NestedTest {
  protected:
    COMPOSITOR() : NestedTest(wl::Nested::Kind::COMPOSITOR_KIND) {}
};

TEST_F(COMPOSITOR, TheTitleBarIsAboveTheContentWithItsThreeButtons) {
    const TitleBar bar = titleBar(shot, content);
    EXPECT_GE(bar.bottom - bar.top + 1, 20) << failure("no title bar");
    EXPECT_GT(std::abs(std::max({bar.colour.r, bar.colour.g, bar.colour.b}) - 204), 30)
        << failure("the title bar is the content's grey");
    // As wide as the content, but where the buttons' icons are.
    int alongBar = 0;
    for (int x = content.left; x <= content.right; ++x)
        alongBar += near(shot.at(x, bar.top + 2), bar.colour, 6);
    EXPECT_GE(alongBar, 190) << failure("no band above the content");
    // Minimise, maximise and close, at the right. At the left, the window menu's button that KWin
    // gives a client of xdg-shell 5 or later, which shows the window's icon where the desktop has
    // an icon theme (Breeze on Plasma) and is blank where it has none.
    const auto atLeft = std::count_if(bar.buttons.begin(), bar.buttons.end(), [&](const auto& b) {
        return b.first < content.left + content.width() / 2;
    });
    EXPECT_EQ(bar.buttons.size() - static_cast<size_t>(atLeft), 3u)
        << failure("not three buttons at the right");
    EXPECT_LE(atLeft, 1) << failure("more than the menu button at the left");
    if (atLeft == 1) {
        EXPECT_LT(bar.buttons.front().first, content.left + 40) << failure("no menu button");
    }
    // And the chain drawn in the content, coming to rest below its top-left corner.
    EXPECT_TRUE(settlesAt(0, 0));
    EXPECT_EQ(err(), "");
}

TEST_F(COMPOSITOR, TheCloseButtonEndsTheProgramWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(clickButton(0));
    EXPECT_EQ(endStatus(promptly), "exited with 0") << failure("not ended");
    EXPECT_EQ(program->out(), "");
    EXPECT_EQ(err(), "");
}

TEST_F(COMPOSITOR, MaximisedAndRestoredItStillDrawsAndFollowsThePointer) {
    movePointer(100, 60);
    ASSERT_TRUE(settlesAt(100, 60));

    ASSERT_NO_FATAL_FAILURE(clickButton(1));
    const Image output = compositor.grab();
    ASSERT_TRUE(program->waitFor([&] {
        shot = compositor.grab();
        content = greyContent(shot);
        return content.width() == output.width;
    })) << failure("not maximised");
    EXPECT_EQ(content.bottom, output.height - 1) << failure("not maximised to the bottom");
    movePointer(500, 300);
    EXPECT_TRUE(settlesAt(500, 300));

    ASSERT_NO_FATAL_FAILURE(clickButton(1));
    ASSERT_TRUE(showsContentOf(200, 200)) << failure("not restored to 200x200");
    movePointer(150, 100);
    EXPECT_TRUE(settlesAt(150, 100));
    EXPECT_EQ(err(), "");
}

TEST_F(COMPOSITOR, PressPrintsItsPositionOnce) {
    click(120, 45);
    // A second press: once its line is out, the first release has been handled too, so anything
    // it printed would show before it.
    click(10, 190);
    program->waitFor([&] {
        return program->out().find("[i][mousePressed] x: 10 y: 190\n") != std::string::npos;
    });
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 120 y: 45\n"
                              "[i][mousePressed] x: 10 y: 190\n");
    EXPECT_EQ(err(), "");
}

} // namespace

#define JOINED(a, b) a##b
#define NAMED(a, b) JOINED(a, b)

// Minimised through its title bar's button, the window draws nothing and costs next to nothing,
// and a signal still ends it at once.
class NAMED(COMPOSITOR, Minimised) : public NestedTest {
  protected:
    NAMED(COMPOSITOR, Minimised)() : NestedTest(wl::Nested::Kind::COMPOSITOR_KIND, 1, true) {}

    size_t commits() {
        log->update();
        return log->toplevelRequests("commit").size();
    }
    // The program's CPU time over that long, in ns.
    long long cpuOver(e2e::Clock::duration span) {
        const long long before = e2e::cpuNs(program->pid());
        program->waitFor([] { return false; }, span);
        return e2e::cpuNs(program->pid()) - before;
    }
};

TEST_F(NAMED(COMPOSITOR, Minimised), DrawsNothingCostsATenthAndEndsAtOnceBySIGTERM) {
    const long long visible = cpuOver(2s);
    // Minimise, maximise and close, counted from the right.
    ASSERT_NO_FATAL_FAILURE(clickButton(2));
    ASSERT_TRUE(program->waitFor([&] { return greyContent(compositor.grab()).width() <= 0; }))
        << failure("not minimised");
    // The frames in flight as it was hidden, and those it draws before it finds out.
    program->waitFor([] { return false; }, 500ms);
    const size_t before = commits();
    const long long unseen = cpuOver(2s);
    // Debian 13's mutter still answers a minimised window's frame callback now and then, saying
    // it was shown; each answer brings the three frames it takes to see the next go unanswered.
    // Debian 12's and KWin never answer: there it is none, against 100 drawn in 2 s.
    EXPECT_LE(commits() - before, 10u);
    EXPECT_LE(unseen * 10, visible) << "CPU " << unseen / 1000 << " us minimised, "
                                    << visible / 1000 << " us shown, each over 2 s";
    program->signal(SIGTERM);
    EXPECT_EQ(endStatus(promptly), "killed by signal " + std::to_string(SIGTERM));
    EXPECT_EQ(err(), "");
}
