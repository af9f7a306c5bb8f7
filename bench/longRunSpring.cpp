// A very long run of the chain's physics: the app's own draw advances both bodies once per
// frame while the pointer wanders, sweeps and jumps anywhere in the int range; every block
// ends with the pointer held still, and the chain must settle 30 and 60 pixels below it.
// No window is open, so drawing is skipped and only the stepping is timed.
//
//   longRunSpring [frames]     (default 10,000,000)
//
// Prints its figures and exits non-zero if a value stopped being finite or the chain did not
// settle.

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "testApp.h"

namespace {

constexpr long blockFrames = 100000;
constexpr long holdFrames = 300; // ample: the wobble shrinks by about 0.84 a frame
constexpr float settleTolerance = 1e-3f;

bool finite(const springBody& body) {
    return std::isfinite(body.x) && std::isfinite(body.y) && std::isfinite(body.vx) &&
           std::isfinite(body.vy);
}

// How far the chain is from hanging at rest below (p, q).
float settleError(const testApp& app, int p, int q) {
    const float px = static_cast<float>(p), qy = static_cast<float>(q);
    const float errors[] = {std::fabs(app.leadSpring->x - px),
                            std::fabs(app.leadSpring->y - (qy + 30)),
                            std::fabs(app.trailSpring->x - px),
                            std::fabs(app.trailSpring->y - (qy + 60)),
                            std::fabs(app.leadSpring->vx) + std::fabs(app.leadSpring->vy),
                            std::fabs(app.trailSpring->vx) + std::fabs(app.trailSpring->vy)};
    float worst = 0;
    for (const float e : errors)
        worst = std::fmax(worst, e);
    return worst;
}

// Where the pointer is at frame i of a block: mostly sweeping over the window, sometimes
// somewhere far off, now and then at the ends of the int range.
struct Wanderer {
    std::mt19937 random{20240611};
    int x = 0, y = 0;

    void step(long i) {
        const int kind = static_cast<int>(i % 5000);
        if (kind == 0) {
            const int extremes[] = {INT_MIN, INT_MAX, 0, -1, 1};
            std::uniform_int_distribution<int> pick(0, 4);
            x = extremes[pick(random)];
            y = extremes[pick(random)];
        } else if (kind < 20) {
            std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
            x = any(random);
            y = any(random);
        } else {
            const double t = static_cast<double>(i) * 0.05;
            x = static_cast<int>(100 + 90 * std::sin(t));
            y = static_cast<int>(100 + 90 * std::sin(1.7 * t));
        }
    }
};

} // namespace

int main(int argc, char* argv[]) {
    // Line by line even into a pipe: the figures are out before exit handling, which the
    // sanitizer build's leak check can still fail. Nothing is printed while timing.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const long frames = argc > 1 ? std::atol(argv[1]) : 10000000;
    if (frames < blockFrames) {
        std::fprintf(stderr, "usage: %s [frames, at least %ld]\n", argv[0], blockFrames);
        return 2;
    }

    testApp app;
    app.setup();
    Wanderer pointer;
    std::mt19937 holds{7};
    std::uniform_int_distribution<int> inWindow(0, 199);

    long notFiniteAt = -1;
    float worstSettle = 0;
    float farthest = 0;
    long holdsChecked = 0;
    int lastP = 0, lastQ = 0;

    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < frames; ++frame) {
        const long inBlock = frame % blockFrames;
        const bool holding = inBlock >= blockFrames - holdFrames || frame >= frames - holdFrames;
        if (!holding) {
            pointer.step(frame);
            app.mouseMoved(pointer.x, pointer.y);
        } else if (inBlock == blockFrames - holdFrames || frame == frames - holdFrames) {
            lastP = inWindow(holds);
            lastQ = inWindow(holds);
            app.mouseMoved(lastP, lastQ);
        }
        app.draw();

        if (!finite(*app.leadSpring) || !finite(*app.trailSpring)) {
            notFiniteAt = frame;
            break;
        }
        farthest = std::fmax(
            farthest, std::fmax(std::fabs(app.trailSpring->x), std::fabs(app.trailSpring->y)));
        if (inBlock == blockFrames - 1 || frame == frames - 1) {
            worstSettle = std::fmax(worstSettle, settleError(app, lastP, lastQ));
            ++holdsChecked;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::printf("frames:              %ld (one step of each of the two bodies per frame)\n",
                frames);
    std::printf("time:                %.3f s, %.1f ns per frame\n", took.count(),
                took.count() * 1e9 / static_cast<double>(frames));
    std::printf("farthest trail body: %.6g pixels from the origin\n", farthest);
    if (notFiniteAt >= 0) {
        std::printf("NOT FINITE at frame %ld\n", notFiniteAt);
        return 1;
    }
    std::printf("settled holds:       %ld, worst error %.3g (pixels or pixels per frame)\n",
                holdsChecked, worstSettle);
    std::printf("final chain:         lead (%.4f, %.4f), trail (%.4f, %.4f), pointer (%d, %d)\n",
                app.leadSpring->x, app.leadSpring->y, app.trailSpring->x, app.trailSpring->y, lastP,
                lastQ);
    if (worstSettle > settleTolerance) {
        std::printf("DID NOT SETTLE within %g\n", settleTolerance);
        return 1;
    }
    std::printf("all values finite, every hold settled\n");
    return 0;
}
