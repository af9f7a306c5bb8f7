#include "graphics.h"

#include <cmath>

#include "window.h"

namespace {

ofStyle* style() {
    ofAppBaseWindow* win = ofGetWindowPtr();
    return win ? &win->style : nullptr;
}

unsigned char channel(int value) {
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

void buildUnitCircle(ofStyle& s) {
    const double step = 2.0 * 3.14159265358979323846 / s.circleResolution;
    s.unitCircle.resize(static_cast<size_t>(s.circleResolution));
    for (int i = 0; i < s.circleResolution; ++i)
        s.unitCircle[static_cast<size_t>(i)] = {static_cast<float>(std::cos(i * step)),
                                                static_cast<float>(std::sin(i * step))};
}

} // namespace

ofColor ofHexToColor(int hex) {
    return {static_cast<unsigned char>((hex >> 16) & 0xff),
            static_cast<unsigned char>((hex >> 8) & 0xff), static_cast<unsigned char>(hex & 0xff),
            255};
}

void ofEllipseVertices(std::vector<ofPoint>& out, const std::vector<ofPoint>& unitCircle, float x,
                       float y, float width, float height) {
    const float rx = width / 2, ry = height / 2;
    out.resize(unitCircle.size());
    for (size_t i = 0; i < unitCircle.size(); ++i)
        out[i] = {x + rx * unitCircle[i].x, y + ry * unitCircle[i].y};
}

void ofBackground(int r, int g, int b) {
    if (ofStyle* s = style())
        s->background = {channel(r), channel(g), channel(b), 255};
}

void ofSetColor(int r, int g, int b, int a) {
    if (ofStyle* s = style())
        s->color = {channel(r), channel(g), channel(b), channel(a)};
}

void ofSetHexColor(int hex) {
    if (ofStyle* s = style())
        s->color = ofHexToColor(hex);
}

void ofFill() {
    if (ofStyle* s = style())
        s->fill = true;
}

void ofNoFill() {
    if (ofStyle* s = style())
        s->fill = false;
}

static void setSmoothing(bool on) {
    if (ofAppBaseWindow* win = ofGetWindowPtr()) {
        win->style.smoothing = on;
        win->renderer().setSmoothing(on);
    }
}

void ofEnableSmoothing() {
    setSmoothing(true);
}
void ofDisableSmoothing() {
    setSmoothing(false);
}

void ofSetCircleResolution(int resolution) {
    if (ofStyle* s = style()) {
        // Fewer than three vertices enclose nothing.
        s->circleResolution = resolution < 3 ? 3 : resolution;
        s->unitCircle.clear();
    }
}

void ofEllipse(float x, float y, float width, float height) {
    ofAppBaseWindow* win = ofGetWindowPtr();
    if (!win)
        return;
    ofStyle& s = win->style;
    if (s.unitCircle.empty())
        buildUnitCircle(s);
    ofEllipseVertices(s.scratch, s.unitCircle, x, y, width, height);
    win->renderer().drawPolygon(s.scratch, s.color, s.fill);
}

void ofLine(float x1, float y1, float x2, float y2) {
    if (ofAppBaseWindow* win = ofGetWindowPtr())
        win->renderer().drawLine({x1, y1}, {x2, y2}, win->style.color);
}
