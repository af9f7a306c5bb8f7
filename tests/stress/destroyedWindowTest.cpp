// Another client destroys the real program's window, again and again, several programs at
// once: whenever the refusal reaches it (in the event pump, or inside the swap's wait for a
// reply), it must end within 10 s with status 1 and its line, followed at most by the ending
// bound's. Zero hangs is the only pass.
//
// DESTROYED_WINDOW_TRIES and DESTROYED_WINDOW_AT_ONCE change how many tries and how many at
// once (bench/destroyedWindow.sh runs 1000, 12 at once, beside busy loops); the figures are
// printed either way.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

using namespace e2e;

namespace {

const std::string faultLine = "springchain: the X server refused a request: ";
// What the ending's bound says when it ends the program itself, after the fault's own line.
const std::string boundLine =
    "springchain: exit handling did not finish within 5 s; ended without it\n";
const std::string crashLine =
    "springchain: a library crashed while the program was ending; ended without it\n";

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int setting(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : otherwise;
}

struct Outcome {
    std::string problem;  // empty if it ended as it must
    bool bounded = false; // ended by the bound, past 5 s of exit handling
    bool crashed = false; // ended by the bound on a library's crash
    double seconds = 0;   // from the destroy to the end
    double toLine = 0;    // from the destroy to the fault's line
};

// Starts the program, lets it draw `frames` frames and destroys its window.
Outcome destroyOnce(XServer& server, long frames) {
    Process program(SPRINGCHAIN_EXECUTABLE, std::vector<std::string>{}, server.clientEnvironment());
    Window id = 0;
    {
        ProgramWindow window(server, program);
        if (!window.waitFrames(frames))
            return {"drew no frames; " + window.programState()};
        id = window.id();
    }
    XDestroyWindow(server.display(), id);
    XSync(server.display(), False);
    const Clock::time_point destroyed = Clock::now();
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - destroyed); };
    Outcome outcome;
    // When the line came tells a program slow to meet the refusal from one slow to end.
    program.waitFor([&] { return !program.err().empty(); }, 10s);
    outcome.toLine = since().count();
    const std::optional<int> status =
        program.waitExit(std::chrono::duration_cast<Clock::duration>(10s - since()));
    outcome.seconds = since().count();
    if (!status) {
        outcome.problem = "still running 10 s after the destroy; stderr: " + program.err();
        return outcome;
    }
    std::string err = program.err();
    outcome.bounded = endsWith(err, boundLine);
    outcome.crashed = endsWith(err, crashLine);
    if (outcome.bounded || outcome.crashed)
        err.erase(err.size() - (outcome.bounded ? boundLine : crashLine).size());
    if (describeStatus(*status) != "exited with 1" || err.rfind(faultLine, 0) != 0 ||
        err.find('\n') != err.size() - 1 || !program.out().empty())
        outcome.problem =
            describeStatus(*status) + "; stderr: " + program.err() + "; stdout: " + program.out();
    return outcome;
}

TEST(DestroyedWindow, EveryTryEndsWithinTenSecondsWithStatusOneAndItsLine) {
    const int tries = setting("DESTROYED_WINDOW_TRIES", 200);
    const int atOnce = setting("DESTROYED_WINDOW_AT_ONCE", 8);
    // Each worker's connection is its own, but Xlib is shared.
    XInitThreads();
    std::atomic<int> next{0};
    std::mutex lock;
    std::vector<std::string> problems;
    // The X libraries make their one record of an extension at its first use, without a lock
    // (libXdamage, libXtst, and libXext's for others): one try alone first makes each before
    // the workers race to them, which would leak the records they lose.
    {
        XServer first;
        const Outcome outcome = destroyOnce(first, 5);
        if (!outcome.problem.empty())
            problems.push_back("the try alone: " + outcome.problem);
    }
    int ended = 0;
    int bounded = 0;
    int crashed = 0;
    int overASecond = 0;
    double longest = 0;
    double longestToLine = 0;
    const auto work = [&] {
        try {
            XServer server;
            for (int i; (i = next++) < tries;) {
                // From a tenth of a second of drawing to most of a second, so that the refusal
                // meets the program at every point of its frame.
                const Outcome outcome = destroyOnce(server, 5 + i % 50);
                const std::lock_guard<std::mutex> hold(lock);
                ended += outcome.seconds < 10;
                bounded += outcome.bounded;
                crashed += outcome.crashed;
                overASecond += outcome.seconds > 1;
                longest = std::max(longest, outcome.seconds);
                longestToLine = std::max(longestToLine, outcome.toLine);
                if (!outcome.problem.empty())
                    problems.push_back("try " + std::to_string(i) + ": " + outcome.problem);
            }
        } catch (const std::exception& e) {
            const std::lock_guard<std::mutex> hold(lock);
            problems.push_back(e.what());
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < atOnce; ++w)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();

    std::printf("tries %d, %d at once: ended within 10 s %d, ended by the bound %d (past 5 s) "
                "and %d (a library's crash), longer than 1 s %d, longest ending %.2f s, longest "
                "wait for the fault's line %.2f s\n",
                tries, atOnce, ended, bounded, crashed, overASecond, longest, longestToLine);
    EXPECT_EQ(ended, tries);
    EXPECT_TRUE(problems.empty()) << problems.size()
                                  << " tries went wrong, the first: " << problems.front();
}

} // namespace
