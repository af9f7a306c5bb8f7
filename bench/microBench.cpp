// CPU cost of the pieces of one frame, apart from the window system: one spring step, the
// chain's whole draw, and one whole turn of the toolkit's loop. The draw is also timed
// through OpenGL to completion when a display is at hand.

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "springBody.h"
#include "testApp.h"
#include "toolkit.h"

namespace {

class NullRenderer : public ofRenderer {
  public:
    void beginFrame(int, int, ofColor) override {}
    void setSmoothing(bool) override {}
    void drawPolygon(const std::vector<ofPoint>& points, ofColor, bool) override {
        benchmark::DoNotOptimize(points.data());
    }
    void drawLine(ofPoint from, ofPoint to, ofColor) override {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(to);
    }
};

// No window system: every turn of the loop finds a frame due and one pointer motion
// pending, as a frame does while the pointer moves.
class NullWindow : public ofAppBaseWindow {
  public:
    void setupOpenGL(int width, int height, int) override { ofStoreWindowSize(width, height); }
    void showWindow() override {}
    void pollEvents() override {
        fakeNow += std::chrono::milliseconds(20);
        ++moves;
        ofNotifyMouseMoved(100 + (moves & 31), 100 - (moves & 15));
    }
    void sleepUntil(clock::time_point) override {}
    void waitEvents(clock::time_point) override {}
    void swapBuffers() override {}
    void setWindowShape(int, int) override {}
    void setVerticalSync(bool) override {}
    clock::time_point now() const override { return fakeNow; }
    ofRenderer& renderer() override { return null; }

    NullRenderer null;
    clock::time_point fakeNow{};
    int moves = 0;
};

// The real window, opened once however many benchmarks use it. With drawing off it keeps
// its X connection and event handling but hands nothing to the driver.
class SharedGlutWindow : public ofAppGlutWindow {
  public:
    void setupOpenGL(int width, int height, int mode) override {
        if (!open)
            ofAppGlutWindow::setupOpenGL(width, height, mode);
        else
            ofStoreWindowSize(width, height);
        open = true;
    }
    void swapBuffers() override {
        if (drawing)
            ofAppGlutWindow::swapBuffers();
    }
    ofRenderer& renderer() override { return drawing ? ofAppGlutWindow::renderer() : null; }

    bool open = false;
    bool drawing = true;
    NullRenderer null;
};

NullWindow nullWindow;
SharedGlutWindow glutWindow;

void startOn(ofAppBaseWindow& window) {
    ofSetupOpenGL(&window, 200, 200, OF_WINDOW);
    ofStartApp(new testApp());
}

void springBodyUpdate(benchmark::State& state) {
    springBody body(0, 100, 2, 6);
    int i = 0;
    for (auto _ : state) {
        // A moving anchor, so that the body never settles into denormals.
        body.update(static_cast<float>(++i & 63), 50);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(springBodyUpdate);

void chainDraw(benchmark::State& state) {
    startOn(nullWindow);
    ofBaseApp& app = *ofGetAppPtr();
    for (auto _ : state)
        app.draw();
}
BENCHMARK(chainDraw);

// Events, pacing, the frame's state and the app's draw: everything but the driver.
void toolkitFrame(benchmark::State& state) {
    startOn(nullWindow);
    for (auto _ : state)
        ofLoopOnce();
    state.counters["frames"] = static_cast<double>(ofGetFrameNum());
}
BENCHMARK(toolkitFrame);

bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        state.SkipWithError("no DISPLAY");
    return display && *display;
}

// The same on the real window: the X window's event handling over a live X connection, with
// the driver left out. Unpaced, so that no turn waits.
void toolkitFrameOnX(benchmark::State& state) {
    if (!haveDisplay(state))
        return;
    glutWindow.drawing = false;
    startOn(glutWindow);
    ofSetFrameRate(0);
    for (auto _ : state)
        ofLoopOnce();
    glutWindow.drawing = true;
}
BENCHMARK(toolkitFrameOnX);

// The whole draw with llvmpipe rasterising it, waited for.
void chainDrawGl(benchmark::State& state) {
    if (!haveDisplay(state))
        return;
    startOn(glutWindow);
    ofBaseApp& app = *ofGetAppPtr();
    for (auto _ : state) {
        glutWindow.renderer().beginFrame(200, 200, ofGetStyle().background);
        app.draw();
        glFinish();
    }
}
BENCHMARK(chainDrawGl);

} // namespace

BENCHMARK_MAIN();
