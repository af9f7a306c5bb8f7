// Opens a toolkit window in the mode given as the only argument (0 window, 1 full screen,
// 2 game mode) and draws marks whose places a test can check: a black disc 40 pixels across
// centred 50 pixels in from the top-left corner, and another 50 pixels in from the
// bottom-right corner of the size the toolkit believes the window has. Each size the toolkit
// is told of is printed as "size W H", so a test can compare it with the window's real one.
// A press prints its position as the program does.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit.h"

namespace {

class marksApp : public ofBaseApp {
  public:
    void setup() override {
        ofBackground(204, 204, 204);
        ofSetCircleResolution(50);
        ofSetFrameRate(50);
        report(ofGetWidth(), ofGetHeight());
    }

    void draw() override {
        ofSetHexColor(0x000000);
        ofEllipse(50, 50, 40, 40);
        ofEllipse(static_cast<float>(ofGetWidth() - 50), static_cast<float>(ofGetHeight() - 50), 40,
                  40);
    }

    void windowResized(int w, int h) override { report(w, h); }

    void mousePressed(int x, int y, int) override {
        std::printf("[i][mousePressed] x: %d y: %d\n", x, y);
        std::fflush(stdout);
    }

  private:
    static void report(int w, int h) {
        std::printf("size %d %d\n", w, h);
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 || std::strlen(argv[1]) != 1 || argv[1][0] < '0' || argv[1][0] > '2') {
        std::fprintf(stderr, "usage: %s 0|1|2 (window, full screen, game mode)\n", argv[0]);
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, argv[1][0] - '0');
    ofRunApp(new marksApp());
}
