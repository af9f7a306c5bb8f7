// The protocol log as both libwayland releases write it: 1.21 (Debian 12) and 1.23 (Debian 13),
// which names the queue and writes "#" for "@". The lines are the program's own, captured on
// weston and sway; the 1.23 subsurface lines are 1.21's rewritten in that form, as sway makes
// none.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "protocolLog.h"

namespace {

// One captured log and the answers ProtocolLog must give for it. The times are in milliseconds as
// the log prints them and are compared exactly, so parsing has to yield the same double as the
// literal.
struct Fixture {
    const char* release;
    const char* text;
    // Commits of the surface handed to get_xdg_surface, which is number 3 in both logs; commits of
    // other surfaces are left out.
    std::vector<double> commitMs;
    std::vector<double> frameMs; // the commits with a new picture
    // Arguments of that surface's first attach, written with "@" for both releases, since the
    // reader is expected to turn "#" into "@".
    const char* attachArguments;
};

const Fixture fixtures[] = {
    {"libwayland_1_21",
     R"(a line the program wrote itself
[ 996172.623]  -> xdg_wm_base@13.get_xdg_surface(new id xdg_surface@16, wl_surface@3)
[ 996172.642]  -> wl_surface@3.commit()
[ 996172.664]  -> wl_compositor@10.create_surface(new id wl_surface@18)
[ 996172.669]  -> wl_subcompositor@14.get_subsurface(new id wl_subsurface@19, wl_surface@18, wl_surface@3)
[ 996172.674]  -> wl_compositor@10.create_surface(new id wl_surface@20)
[ 996172.678]  -> wl_subcompositor@14.get_subsurface(new id wl_subsurface@21, wl_surface@20, wl_surface@3)
[ 996177.982]  -> wl_surface@18.attach(wl_buffer@23, 0, 0)
[ 996178.015]  -> wl_surface@18.commit()
[ 996268.019]  -> wl_surface@3.attach(wl_buffer@29, 0, 0)
[ 996268.048]  -> wl_surface@3.commit()
[ 996268.093] wl_callback@24.done(6)
)",
     {996172.642, 996268.048},
     {996268.048},
     "wl_buffer@29, 0, 0"},
    // Cut short at the end, as when the program is killed in the middle of a line.
    {"libwayland_1_23",
     R"([ 946697.139] {Default Queue}  -> wl_compositor#5.create_surface(new id wl_surface#3)
[ 946697.152] {Default Queue}  -> xdg_wm_base#6.get_xdg_surface(new id xdg_surface#14, wl_surface#3)
[ 946697.175] {Default Queue}  -> wl_surface#3.commit()
[ 946697.180] {Default Queue}  -> wl_compositor#5.create_surface(new id wl_surface#18)
[ 946697.185] {Default Queue}  -> wl_subcompositor#12.get_subsurface(new id wl_subsurface#19, wl_surface#18, wl_surface#3)
[ 946697.190] {Default Queue}  -> wl_compositor#5.create_surface(new id wl_surface#20)
[ 946697.195] {Default Queue}  -> wl_subcompositor#12.get_subsurface(new id wl_subsurface#21, wl_surface#20, wl_surface#3)
[ 946940.690] {mesa egl surface queue}  -> wl_surface#3.attach(wl_buffer#22, 0, 0)
[ 946941.283] {mesa egl surface queue}  -> wl_surface#3.commit()
a line the program wrote itself
[ 946961.586] {mesa egl surface queue} wl_callback#24.done(6)
[ 946961.925] {Default Queue}  -> wl_surface#3.frame(new id wl_callback#23)
[ 946961.949] {mesa egl surface queue}  -> wl_surface#3.attach(wl_buffer#25, 0, 0)
[ 946970.189] {mesa egl surface queue}  -> wl_surface#3.commit()
[ 947923.201] {mesa egl surface queue}  -> wl)",
     {946697.175, 946941.283, 946970.189},
     {946941.283, 946970.189},
     "wl_buffer@22, 0, 0"},
};

// For the tests' names in failure reports.
void PrintTo(const Fixture& fixture, std::ostream* out) {
    *out << fixture.release;
}

class ProtocolLogTest : public ::testing::TestWithParam<Fixture> {
  protected:
    // The process id keeps test processes running side by side from overwriting each other's log.
    // The stream is a temporary, so the text is flushed and the file closed before the test body
    // opens it.
    void SetUp() override {
        path = (std::filesystem::temp_directory_path() /
                ("protocolLog-" + std::to_string(getpid()) + ".log"))
                   .string();
        std::ofstream(path) << GetParam().text;
    }
    void TearDown() override { std::remove(path.c_str()); }

    std::string path;
};

TEST_P(ProtocolLogTest, ReadsTheToplevelsRequestsAndLeavesTheProgramsOwnLines) {
    wl::ProtocolLog log(path);
    log.update();
    std::vector<double> commits;
    for (const auto& commit : log.toplevelRequests("commit")) {
        commits.push_back(commit.ms);
        EXPECT_EQ(commit.arguments, "");
    }
    // The decoration surface's commits are not the window's.
    EXPECT_EQ(commits, GetParam().commitMs);
    std::vector<double> frames;
    for (const auto& frame : log.toplevelFrames())
        frames.push_back(frame.ms);
    EXPECT_EQ(frames, GetParam().frameMs);
    const auto attaches = log.toplevelRequests("attach");
    ASSERT_FALSE(attaches.empty());
    EXPECT_EQ(attaches.front().arguments, GetParam().attachArguments);
    EXPECT_EQ(log.toplevelSubsurfaces(), 2);
    EXPECT_EQ(log.toplevel(), "wl_surface@3");
    // An event is no request, and the other way round.
    EXPECT_EQ(log.eventsOn("wl_callback", "done").size(), 1u);
    EXPECT_EQ(log.requestsOn("wl_callback", "done").size(), 0u);
    EXPECT_EQ(log.eventsOn("wl_surface", "commit").size(), 0u);
    EXPECT_EQ(log.otherLines(), "a line the program wrote itself\n");
}

TEST_P(ProtocolLogTest, CountsTheCommitsOfTheLastSpan) {
    wl::ProtocolLog log(path);
    log.update();
    const std::vector<double>& ms = GetParam().commitMs;
    // The span is in seconds while the log is in milliseconds. The first log's commits lie 95.406
    // ms apart, giving 0.096406 s; the extra millisecond keeps the oldest commit inside despite
    // rounding.
    EXPECT_EQ(wl::commitsInLast(log, (ms.back() - ms.front()) / 1000 + 0.001),
              static_cast<int>(ms.size()));
    // One millisecond holds just the last commit. In the second log the cut-off line is stamped
    // 953 ms after that commit, so letting it set the end of the span would give 0.
    EXPECT_EQ(wl::commitsInLast(log, 0.001), 1);
}

INSTANTIATE_TEST_SUITE_P(BothReleases, ProtocolLogTest, ::testing::ValuesIn(fixtures),
                         [](const auto& info) { return std::string(info.param.release); });

} // namespace
