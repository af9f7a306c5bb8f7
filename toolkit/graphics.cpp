/*
 * Keeps one drawing style for the process and turns shape calls into polygons and lines for the
 * current renderer. Colour and fill setters only change the style, which the next shape reads;
 * smoothing is also passed on at once if there is a renderer. An ellipse scales and shifts a
 * cached unit circle, and without a renderer shapes draw nothing.
 */
#include "graphics.h"

#include <cmath>

#include "window.h"

namespace {

ofStyle style;

// Clamps, since a bare cast would wrap: 256 would become 0 instead of 255.
unsigned char channel(int value) {
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The last point stops one step short of a full turn, as the polygon closes itself: with 20 points
// the step is 18 degrees and the last lies at 342.
void buildUnitCircle(ofStyle& s) {
    const double step = 2.0 * 3.14159265358979323846 / s.circleResolution;
    s.unitCircle.resize(static_cast<size_t>(s.circleResolution));
    for (int i = 0; i < s.circleResolution; ++i)
        s.unitCircle[static_cast<size_t>(i)] = {static_cast<float>(std::cos(i * step)),
                                                static_cast<float>(std::sin(i * step))};
}

void setSmoothing(bool on) {
    style.smoothing = on;
    if (ofRenderer* renderer = ofGetRenderer())
        renderer->setSmoothing(on);
}

} // namespace

const ofStyle& ofGetStyle() {
    return style;
}

void ofSetStyle(const ofStyle& s) {
    style = s;
}

// 0xff8000 gives red 255, green 128, blue 0.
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
    style.background = {channel(r), channel(g), channel(b), 255};
}

void ofSetColor(int r, int g, int b, int a) {
    style.color = {channel(r), channel(g), channel(b), channel(a)};
}

void ofSetHexColor(int hex) {
    style.color = ofHexToColor(hex);
}

void ofFill() {
    style.fill = true;
}

void ofNoFill() {
    style.fill = false;
}

void ofEnableSmoothing() {
    setSmoothing(true);
}
void ofDisableSmoothing() {
    setSmoothing(false);
}

void ofSetCircleResolution(int resolution) {
    // Fewer than three vertices enclose nothing.
    style.circleResolution = resolution < 3 ? 3 : resolution;
    // Empty marks the circle as stale, so the next ofEllipse rebuilds it at the new resolution.
    style.unitCircle.clear();
}

void ofEllipse(float x, float y, float width, float height) {
    ofRenderer* renderer = ofGetRenderer();
    if (!renderer)
        return;
    if (style.unitCircle.empty())
        buildUnitCircle(style);
    ofEllipseVertices(style.scratch, style.unitCircle, x, y, width, height);
    renderer->drawPolygon(style.scratch, style.color, style.fill);
}

void ofLine(float x1, float y1, float x2, float y2) {
    if (ofRenderer* renderer = ofGetRenderer())
        renderer->drawLine({x1, y1}, {x2, y2}, style.color);
}
