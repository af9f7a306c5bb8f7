/*
 * beginFrame sets the viewport and projection that the polygon and line calls draw through, so it
 * comes first in a frame. Colour and smoothing live in GL's own state, and the pixel scale is the
 * one value kept here. The extension search at the end is independent of the renderer.
 */
#include "glRenderer.h"

#include <GL/gl.h>
#include <cmath>
#include <cstring>

void ofGLRenderer::beginFrame(int width, int height, ofColor background) {
    glViewport(0, 0, ofScaledPixels(width, pixelScale), ofScaledPixels(height, pixelScale));
    glLineWidth(pixelScale);
    glClearColor(background.r / 255.f, background.g / 255.f, background.b / 255.f,
                 background.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The projection spans units while the viewport spans device pixels, so at scale 2 one unit
    // covers two pixels. Passing height as the bottom and 0 as the top makes y grow downward.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ofGLRenderer::setSmoothing(bool on) {
    if (on) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }
}

void ofGLRenderer::drawPolygon(const std::vector<ofPoint>& points, ofColor color, bool filled) {
    glColor4ub(color.r, color.g, color.b, color.a);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(ofPoint), points.data());
    // The fan pivots on the first point, which fills a convex outline such as an ellipse's.
    glDrawArrays(filled ? GL_TRIANGLE_FAN : GL_LINE_LOOP, 0, static_cast<GLsizei>(points.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void ofGLRenderer::drawLine(ofPoint from, ofPoint to, ofColor color) {
    const ofPoint ends[2] = {from, to};
    glColor4ub(color.r, color.g, color.b, color.a);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(ofPoint), ends);
    glDrawArrays(GL_LINES, 0, 2);
    glDisableClientState(GL_VERTEX_ARRAY);
}

bool ofHasExtension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    // A hit inside a longer name is passed over and the search goes on: for foo in "foo_bar foo",
    // the first hit is followed by an underscore, the second by the terminator, so the second
    // counts. A null list gives false.
    for (const char* p = list; p && (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[length] == ' ' || p[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}
