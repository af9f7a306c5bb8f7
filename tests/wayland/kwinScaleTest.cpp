// The real program under KWin at an output scale: the one compositor here that gives a
// fractional scale on every Debian release, and that sends positions a hair below the whole
// unit meant.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>

#include "nestedFixture.h"
#include "scaledPicture.h"

using namespace nested;

namespace {

// An empty string if the content, a picture in device pixels at that scale, shows the discs of
// the chain at rest below (p, q) in the desktop's units where the model puts them, their centres
// and width within a device pixel. Otherwise where they are.
std::string discMismatch(const Image& image, int p, int q, double scale) {
    const std::optional<e2e::Discs> discs = e2e::findDiscs(image);
    if (!discs)
        return "no discs";
    const double r = 20 * scale;
    const double x = discs->lead.x, width = discs->lead.width;
    const double leadY = discs->lead.y, trailY = discs->trail.y;
    const double wantX = p * scale, wantLead = (q + 30) * scale, wantTrail = (q + 60) * scale;
    if (std::abs(x - wantX) <= 1 && std::abs(width - 2 * r) <= 1 &&
        std::abs(leadY - wantLead) <= 1 && std::abs(trailY - wantTrail) <= 1)
        return "";
    std::ostringstream seen;
    seen << std::setprecision(4) << "discs " << width << " wide about x " << x << ", lead at y "
         << leadY << ", trail at y " << trailY << "; the model has " << 2 * r << " about x "
         << wantX << " at y " << wantLead << " and " << wantTrail;
    return seen.str();
}

bool samePixels(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height &&
           std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin(),
                      [](Rgb p, Rgb q) { return p.r == q.r && p.g == q.g && p.b == q.b; });
}

std::string last(const std::vector<wl::ProtocolLog::Request>& calls) {
    return calls.empty() ? "none" : calls.back().arguments;
}

class KWinScaled : public NestedTest, public ::testing::WithParamInterface<double> {
  protected:
    KWinScaled() : NestedTest(wl::Nested::Kind::kwin, GetParam(), true) {}

    // In the content's device pixels, a position in the desktop's units.
    int device(int units) const { return static_cast<int>(std::lround(units * scale)); }
};

TEST_P(KWinScaled, TheChainIsDrawnInDevicePixelsThroughTheViewport) {
    // KWin prefers the scale in 120ths; the program answers with a buffer of that many device
    // pixels, shown at the window's 200x200 units.
    log->update();
    const auto size = log->toplevelBufferSize();
    ASSERT_TRUE(size) << failure("no buffer in the log");
    EXPECT_EQ(size->first, device(200));
    EXPECT_EQ(size->second, device(200));
    EXPECT_EQ(last(log->events(log->toplevelObject("get_fractional_scale"), "preferred_scale")),
              std::to_string(std::lround(120 * scale)));
    EXPECT_EQ(last(log->requests(log->toplevelObject("get_viewport"), "set_destination")),
              "200, 200");

    movePointer(device(100), device(60));
    // A swinging chain passes where the model puts it at rest: it is at rest once the picture
    // has stayed the same for some frames.
    std::string mismatch;
    Image before;
    auto since = e2e::Clock::now();
    const bool settled = program->waitFor([&] {
        shot = compositor.grab();
        content = greyContent(shot);
        const Image now = crop(shot, content);
        if (!samePixels(now, before))
            since = e2e::Clock::now();
        before = now;
        mismatch = discMismatch(now, 100, 60, scale);
        return mismatch.empty() && e2e::Clock::now() - since >= 200ms;
    });
    EXPECT_TRUE(settled) << failure(mismatch);
    EXPECT_EQ(err(), "");
}

// A press at the device pixel of (100, 60) in units. At 1.5 Plasma 6's KWin sends 99.996 for
// it, which counts as 100; Plasma 5's sends whole units.
TEST_P(KWinScaled, APressPrintsItsPositionInTheDesktopsUnits) {
    click(device(100), device(60));
    click(device(10), device(190));
    program->waitFor([&] {
        return program->out().find("[i][mousePressed] x: 10 y: 190\n") != std::string::npos;
    });
    EXPECT_EQ(program->out(), "[i][mousePressed] x: 100 y: 60\n"
                              "[i][mousePressed] x: 10 y: 190\n")
        << failure("not the presses' positions");
    EXPECT_EQ(err(), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, KWinScaled, ::testing::Values(1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.5 ? std::string("OneAndAHalf")
                                                      : std::string("Two");
                         });

} // namespace
