// Writes a frame of the Linux build, its chain at rest below (100, 50), as a PPM file: the
// picture the browser build's lines are compared with.

#include <algorithm>
#include <cstdio>
#include <string>

#include "harness.h"

using namespace e2e;

namespace {

bool samePixels(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height &&
           std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin(),
                      [](Rgb p, Rgb q) { return p.r == q.r && p.g == q.g && p.b == q.b; });
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: desktopFrame SPRINGCHAIN OUTPUT.ppm\n");
        return 2;
    }
    XServer server;
    server.movePointerTo(1279, 1023);
    Process program(argv[1], {}, server.clientEnvironment());
    ProgramWindow window(server, program);
    const std::string shown = waitUntilChainShows(program, window);
    if (!shown.empty()) {
        std::fprintf(stderr, "desktopFrame: %s\n", shown.c_str());
        return 1;
    }
    window.movePointer(100, 50);
    // Still: the same picture twice, a few frames apart, so that the chain is at rest, not
    // just near it.
    std::string mismatch = "no frame";
    Image image;
    for (const auto deadline = Clock::now() + defaultTimeout; Clock::now() < deadline;) {
        const Image previous = image;
        if (!window.waitFrames(3))
            break;
        image = window.grab();
        mismatch = chainMismatch(image, 100, 50);
        if (mismatch.empty() && samePixels(image, previous))
            break;
    }
    if (!mismatch.empty()) {
        std::fprintf(stderr, "desktopFrame: no chain at rest: %s\n", mismatch.c_str());
        return 1;
    }
    image.savePpm(argv[2]);
    return 0;
}
