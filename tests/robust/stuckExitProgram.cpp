// A toolkit program whose exit callback never returns, as a driver's or a library's exit
// handling may not: it draws a disc until it is asked to end, then prints "[exit]" and sleeps
// for good. Built for every desktop platform.

#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "toolkit.h"

namespace {

class StuckExitApp : public ofBaseApp {
  public:
    void setup() override {
        ofSetFrameRate(50);
        ofBackground(204, 204, 204); // the chain program's grey, which the tests wait for
    }
    void draw() override { ofEllipse(100, 100, 40, 40); }
    void exit() override {
        std::puts("[exit]");
        std::fflush(stdout);
        for (;;) {
#ifdef _WIN32
            Sleep(INFINITE);
#else
            pause();
#endif
        }
    }
};

} // namespace

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
    ofRunApp(new StuckExitApp());
}
