// A toolkit program for the window's modes and shapes that the chain program does not ask for:
//
//   shapeProgram fullscreen    opens full screen
//   shapeProgram window W H    opens at 1024x768 and asks for W x H in its setup
//
// Prints "resized W H" for each size it hears and "pressed X Y" for each press, and draws a
// black disc 20 across in the bottom right corner of its view, on grey.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit.h"

namespace {

class ShapeApp : public ofBaseApp {
  public:
    ShapeApp(int width, int height) : width(width), height(height) {}
    void setup() override {
        if (width > 0)
            ofSetWindowShape(width, height);
        ofSetFrameRate(50);
    }
    void draw() override {
        ofBackground(204, 204, 204);
        ofSetColor(0, 0, 0);
        ofEllipse(static_cast<float>(ofGetWidth() - 10), static_cast<float>(ofGetHeight() - 10), 20,
                  20);
    }
    void windowResized(int w, int h) override { say("resized", w, h); }
    void mousePressed(int x, int y, int) override { say("pressed", x, y); }

  private:
    static void say(const char* what, int x, int y) {
        std::printf("%s %d %d\n", what, x, y);
        std::fflush(stdout);
    }
    int width;
    int height;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool fullScreen = argc == 2 && std::strcmp(argv[1], "fullscreen") == 0;
    const bool window = argc == 4 && std::strcmp(argv[1], "window") == 0;
    if (!fullScreen && !window) {
        std::fprintf(stderr, "usage: shapeProgram fullscreen | window WIDTH HEIGHT\n");
        return 2;
    }
    ofAppGlutWindow platform;
    ofSetupOpenGL(&platform, 1024, 768, fullScreen ? OF_FULLSCREEN : OF_WINDOW);
    ofRunApp(window ? new ShapeApp(std::atoi(argv[2]), std::atoi(argv[3])) : new ShapeApp(0, 0));
}
