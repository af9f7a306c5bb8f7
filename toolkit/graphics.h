#pragma once

#include <vector>

struct ofColor {
    unsigned char r = 0, g = 0, b = 0, a = 255;
};

struct ofPoint {
    float x = 0, y = 0;
};

// What a drawing back end must do; OpenGL is one, a test's recorder another.
class ofRenderer {
  public:
    virtual ~ofRenderer() = default;

    // Viewport over the whole window, cleared to the background, then a pixel view with
    // its origin at the top-left and y downward.
    virtual void beginFrame(int width, int height, ofColor background) = 0;
    virtual void setSmoothing(bool on) = 0;
    virtual void drawPolygon(const std::vector<ofPoint>& points, ofColor color, bool filled) = 0;
    virtual void drawLine(ofPoint from, ofPoint to, ofColor color) = 0;
};

// The drawing state, graphics.cpp's own; each window opened starts from the default.
struct ofStyle {
    ofColor color{255, 255, 255, 255};
    ofColor background{200, 200, 200, 255};
    bool fill = true;
    bool smoothing = false;
    int circleResolution = 20;
    std::vector<ofPoint> unitCircle; // circleResolution points, the first at angle 0
    std::vector<ofPoint> scratch;    // reused for each shape's vertices
};

const ofStyle& ofGetStyle();
void ofSetStyle(const ofStyle& style);

ofColor ofHexToColor(int hex);
// The ellipse as a polygon with one vertex per unit-circle point, the first at angle 0.
void ofEllipseVertices(std::vector<ofPoint>& out, const std::vector<ofPoint>& unitCircle, float x,
                       float y, float width, float height);

void ofBackground(int r, int g, int b);
void ofSetColor(int r, int g, int b, int a = 255);
void ofSetHexColor(int hex);
void ofFill();
void ofNoFill();
void ofEnableSmoothing();
void ofDisableSmoothing();
void ofSetCircleResolution(int resolution);

void ofEllipse(float x, float y, float width, float height);
void ofLine(float x1, float y1, float x2, float y2);
