// The chain program, printing what the toolkit delivers that the program itself does not
// show: the tests read these lines from the browser's console.

#include <cstdarg>
#include <cstdio>

#include "testApp.h"
#include "toolkit.h"

namespace {

// Out at once, one console line each.
[[gnu::format(printf, 1, 2)]] void say(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

class probeApp : public testApp {
  public:
    void exit() override { say("[probe] exit\n"); }
    void windowResized(int w, int h) override { say("[probe] windowResized %d %d\n", w, h); }
    void keyPressed(int key) override { say("[probe] keyPressed %d\n", key); }
    void keyReleased(int key) override { say("[probe] keyReleased %d\n", key); }
    void mouseMoved(int x, int y) override {
        testApp::mouseMoved(x, y);
        say("[probe] mouseMoved %d %d\n", x, y);
    }
    void mouseDragged(int x, int y, int button) override {
        say("[probe] mouseDragged %d %d %d\n", x, y, button);
    }
    void mousePressed(int x, int y, int button) override {
        testApp::mousePressed(x, y, button);
        say("[probe] mousePressed %d %d %d\n", x, y, button);
    }
    void mouseReleased(int x, int y, int button) override {
        say("[probe] mouseReleased %d %d %d\n", x, y, button);
    }
    void mouseReleased() override { say("[probe] mouseReleased\n"); }
};

} // namespace

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new probeApp());
}
