#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "toolkit.h"

inline bool operator==(ofColor a, ofColor b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline bool operator==(ofPoint a, ofPoint b) {
    return a.x == b.x && a.y == b.y;
}
inline std::ostream& operator<<(std::ostream& out, ofColor c) {
    return out << "rgba(" << +c.r << "," << +c.g << "," << +c.b << "," << +c.a << ")";
}
inline std::ostream& operator<<(std::ostream& out, ofPoint p) {
    return out << "(" << p.x << "," << p.y << ")";
}

// What a recording renderer saw, one entry per call.
struct DrawCall {
    enum Kind { Frame, Polygon, Line, Smoothing } kind;
    ofColor color;               // the background for Frame
    std::vector<ofPoint> points; // the polygon, or the line's two ends
    bool filled = false;         // Polygon
    int width = 0, height = 0;   // Frame
    bool on = false;             // Smoothing
};

inline bool operator==(const DrawCall& a, const DrawCall& b) {
    return a.kind == b.kind && a.color == b.color && a.points == b.points && a.filled == b.filled &&
           a.width == b.width && a.height == b.height && a.on == b.on;
}

class RecordingRenderer : public ofRenderer {
  public:
    void beginFrame(int width, int height, ofColor background) override {
        calls.push_back({DrawCall::Frame, background, {}, false, width, height, false});
    }
    void setSmoothing(bool on) override {
        calls.push_back({DrawCall::Smoothing, {}, {}, false, 0, 0, on});
    }
    void drawPolygon(const std::vector<ofPoint>& points, ofColor color, bool filled) override {
        calls.push_back({DrawCall::Polygon, color, points, filled, 0, 0, false});
    }
    void drawLine(ofPoint from, ofPoint to, ofColor color) override {
        calls.push_back({DrawCall::Line, color, {from, to}, false, 0, 0, false});
    }

    // The calls of the frame begun most recently, from its beginFrame on.
    std::vector<DrawCall> lastFrame() const {
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i].kind == DrawCall::Frame)
                return {calls.begin() + static_cast<long>(i), calls.end()};
        return {};
    }

    std::vector<DrawCall> calls;
};

// A window with no window system: events are queued by the test and delivered at the next
// poll, time is a fake clock that only waiting advances, and drawing is recorded.
class TestWindow : public ofAppBaseWindow {
  public:
    void setupOpenGL(int w, int h, int mode) override {
        width = w;
        height = h;
        screenMode = mode;
        ofStoreWindowSize(w, h);
    }
    void showWindow() override { shownAt.push_back({width, height}); }
    void pollEvents() override {
        std::vector<std::function<void()>> pending;
        pending.swap(events);
        for (auto& event : pending)
            event();
    }
    // Events that come while it sleeps are queued, and never cut the sleep short.
    void sleepUntil(clock::time_point deadline) override {
        ++sleeps;
        if (whileAsleep)
            whileAsleep();
        if (deadline > fakeNow)
            fakeNow = deadline;
    }
    void waitEvents(clock::time_point deadline) override {
        ++waits;
        if (events.empty() && deadline > fakeNow)
            fakeNow = deadline;
    }
    void swapBuffers() override { ++swaps; }
    void setWindowShape(int w, int h) override {
        width = w;
        height = h;
        ofStoreWindowSize(w, h);
    }
    void setVerticalSync(bool on) override { verticalSync = on; }
    clock::time_point now() const override { return fakeNow; }
    ofRenderer& renderer() override { return recorder; }

    void post(std::function<void()> event) { events.push_back(std::move(event)); }

    // Turns the loop until `count` more frames have been drawn.
    void runFrames(int count) {
        const unsigned long target = ofGetFrameNum() + static_cast<unsigned long>(count);
        while (ofGetFrameNum() < target && ofLoopOnce()) {
        }
    }

    RecordingRenderer recorder;
    std::vector<std::function<void()>> events;
    clock::time_point fakeNow{};
    int width = 0, height = 0, screenMode = -1, swaps = 0, sleeps = 0, waits = 0;
    std::function<void()> whileAsleep;
    std::vector<std::pair<int, int>> shownAt; // the size at each showWindow
    bool verticalSync = false;
};
