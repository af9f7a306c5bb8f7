// A long run of the real program in a private Xvfb, the way a demo is left running: the
// pointer keeps circling over the window and a button is clicked every few seconds. Prints
// the program's resident memory and frame rate as it goes, and a summary at the end.
//
//   longRunWindow [seconds]     (default 600)
//
// Figures only; exits non-zero just when the run itself went wrong (the program ended early,
// or did not end cleanly on Escape, or printed other than its press lines).

#include <X11/keysym.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "harness.h"

using namespace e2e;

namespace {

constexpr auto warmUp = 5s;
constexpr auto sampleEvery = 10s;
constexpr auto printEvery = 60s;
constexpr auto moveEvery = 20ms;
constexpr auto clickEvery = 5s;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Sample {
    double at;   // seconds since the warm-up ended
    long rssKiB; // at that moment
    double fps;  // over the interval that ends there
};

} // namespace

int main(int argc, char* argv[]) {
    const long runSeconds = argc > 1 ? std::atol(argv[1]) : 600;
    if (runSeconds < 10) {
        std::fprintf(stderr, "usage: %s [seconds, at least 10]\n", argv[0]);
        return 2;
    }
    const auto runLength = std::chrono::seconds(runSeconds);

    try {
        XServer server;
        server.movePointerTo(1279, 1023);
        Process program(SPRINGCHAIN_EXECUTABLE, {}, server.clientEnvironment());
        ProgramWindow window(server, program);
        if (const std::string problem = waitUntilChainShows(program, window); !problem.empty()) {
            std::fprintf(stderr, "longRunWindow: %s\n", problem.c_str());
            return 1;
        }

        // The pointer circles over the window, one turn every ten seconds.
        long moves = 0;
        const auto move = [&] {
            const double angle = static_cast<double>(moves++) * 2 * M_PI / 500;
            window.movePointer(100 + static_cast<int>(std::lround(60 * std::cos(angle))),
                               100 + static_cast<int>(std::lround(60 * std::sin(angle))));
        };
        std::string expected;
        long clicks = 0;
        const auto click = [&] {
            const int x = static_cast<int>(20 + (clicks * 37) % 160);
            const int y = static_cast<int>(20 + (clicks * 53) % 160);
            window.click(x, y);
            expected +=
                "[i][mousePressed] x: " + std::to_string(x) + " y: " + std::to_string(y) + "\n";
            ++clicks;
        };

        // Drives the program until the deadline, counting its frames.
        const auto drive = [&](Clock::time_point until, Clock::time_point& nextMove,
                               Clock::time_point& nextClick) {
            while (Clock::now() < until && program.running()) {
                const auto now = Clock::now();
                if (now >= nextMove) {
                    move();
                    nextMove += moveEvery;
                }
                if (now >= nextClick) {
                    click();
                    nextClick += clickEvery;
                }
                window.frames();
                program.readOutput();
                std::this_thread::sleep_for(2ms);
            }
        };

        auto nextMove = Clock::now();
        auto nextClick = nextMove + clickEvery;
        drive(Clock::now() + warmUp, nextMove, nextClick);

        std::vector<Sample> samples;
        const auto start = Clock::now();
        long framesAtStart = window.frames();
        samples.push_back({0, residentKiB(program.pid()), 0});
        std::printf("%8s %10s %8s\n", "seconds", "RSS KiB", "fps");
        std::printf("%8.0f %10ld %8s\n", 0.0, samples.back().rssKiB, "-");
        std::fflush(stdout);

        long framesBefore = framesAtStart;
        auto intervalStart = start;
        auto nextPrint = start + printEvery;
        for (auto next = start + sampleEvery; next <= start + runLength && program.running();
             next += sampleEvery) {
            drive(next, nextMove, nextClick);
            const auto now = Clock::now();
            const long framesNow = window.frames();
            samples.push_back(
                {seconds(now - start), residentKiB(program.pid()),
                 static_cast<double>(framesNow - framesBefore) / seconds(now - intervalStart)});
            framesBefore = framesNow;
            intervalStart = now;
            if (now >= nextPrint || next + sampleEvery > start + runLength) {
                std::printf("%8.0f %10ld %8.2f\n", samples.back().at, samples.back().rssKiB,
                            samples.back().fps);
                std::fflush(stdout);
                nextPrint += printEvery;
            }
        }
        const double ran = seconds(Clock::now() - start);
        const long framesRun = window.frames() - framesAtStart;

        if (!program.running()) {
            std::fprintf(stderr, "longRunWindow: the program ended after %.0f s: %s; %s\n", ran,
                         describeStatus(*program.waitExit(0s)).c_str(), program.err().c_str());
            return 1;
        }
        program.waitFor([&] { return program.out().size() >= expected.size(); });
        window.pressKey(XK_Escape);
        const auto status = program.waitExit();

        double lowest = samples[1].fps, highest = samples[1].fps;
        for (size_t i = 1; i < samples.size(); ++i) {
            lowest = std::min(lowest, samples[i].fps);
            highest = std::max(highest, samples[i].fps);
        }
        long peak = 0;
        for (const Sample& s : samples)
            peak = std::max(peak, s.rssKiB);
        std::printf("\nran %.0f s after a %.0f s warm-up, %ld pointer moves, %ld clicks\n", ran,
                    seconds(warmUp), moves, clicks);
        std::printf("RSS: start %ld KiB, end %ld KiB (%+ld KiB), peak %ld KiB\n",
                    samples.front().rssKiB, samples.back().rssKiB,
                    samples.back().rssKiB - samples.front().rssKiB, peak);
        std::printf("frame rate: %.2f fps over the run, %.2f to %.2f per %.0f s interval\n",
                    static_cast<double>(framesRun) / ran, lowest, highest, seconds(sampleEvery));
        std::printf("end: %s on Escape\n", status ? describeStatus(*status).c_str() : "no end");

        const bool clean = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 &&
                           program.out() == expected && program.err().empty();
        if (!clean)
            std::printf("the run went wrong: %zu of %zu bytes of press lines as expected, "
                        "stderr: %s\n",
                        program.out() == expected ? expected.size() : 0, expected.size(),
                        program.err().c_str());
        // Out before exit handling, which the sanitizer build's leak check can still fail.
        std::fflush(stdout);
        return clean ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "longRunWindow: %s\n", e.what());
        return 1;
    }
}
