/*
 * Draws filled or outlined polygons and lines through one GLES2 program and one vertex buffer that
 * is refilled for every shape. Setup leaves the program, the buffer and the attribute layout
 * bound, and the later calls rely on those bindings rather than making them again. Until it has
 * succeeded, drawing calls return at once, while the smoothing choice is still recorded for setup
 * to apply. A frame begins by setting the view's size in the window's units; each shape then fills
 * the shared vertices and hands them on to be uploaded and drawn.
 */
#include "gles2Renderer.h"

#include <GLES2/gl2.h>
#include <cmath>

#include "windowScale.h"

namespace {

// One program for everything: a shape's fragments are covered whole; a smoothed line's
// cover falls off linearly over the pixel either side of its edges and ends, as the desktop's
// smoothed lines do.
const char* const vertexShader = R"(
attribute vec2 position;
attribute vec2 offset;
uniform vec2 view;
varying vec2 local;
void main() {
    local = offset;
    gl_Position = vec4(position.x / view.x * 2.0 - 1.0, 1.0 - position.y / view.y * 2.0, 0, 1);
}
)";

// A line's far end is hundreds of pixels along it: half floats would blur it.
const char* const fragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec4 colour;
uniform vec2 line; // half its width and its length, in device pixels; zero for a shape
varying vec2 local;
void main() {
    float cover = 1.0;
    if (line.x > 0.0) {
        float across = line.x + 0.5 - abs(local.x);
        float along = min(local.y, line.y - local.y) + 0.5;
        cover = clamp(across, 0.0, 1.0) * clamp(along, 0.0, 1.0);
    }
    gl_FragColor = vec4(colour.rgb, colour.a * cover);
}
)";

// Returns 0, never a valid shader name, when the source does not compile; the failed shader is
// deleted here, and any other result is the caller's to delete.
GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

bool ofGles2Renderer::setup() {
    // Cleared first, so that a setup that fails after an earlier success leaves drawing off.
    ready = false;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentShader);
    if (!vs || !fs)
        return false;
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Only marks them for deletion: GL keeps attached shaders for as long as the program needs
    // them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
        return false;
    position = glGetAttribLocation(program, "position");
    offset = glGetAttribLocation(program, "offset");
    view = glGetUniformLocation(program, "view");
    colour = glGetUniformLocation(program, "colour");
    line = glGetUniformLocation(program, "line");
    glUseProgram(program);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(static_cast<GLuint>(position));
    glEnableVertexAttribArray(static_cast<GLuint>(offset));
    // Both pointers remember the buffer bound now, so draw can refill it without describing the
    // layout again.
    glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          nullptr);
    glVertexAttribPointer(static_cast<GLuint>(offset), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    // Must come before setSmoothing, which touches GL's blending only when ready.
    ready = true;
    // A restored context starts from the defaults; the app set its smoothing only once.
    setSmoothing(smoothing);
    return true;
}

void ofGles2Renderer::beginFrame(int width, int height, ofColor background) {
    if (!ready)
        return;
    glViewport(0, 0, ofScaledPixels(width, pixelScale), ofScaledPixels(height, pixelScale));
    glClearColor(background.r / 255.f, background.g / 255.f, background.b / 255.f,
                 background.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The viewport is in device pixels but positions stay in the window's units: with a width of
    // 800, x = 400 lands at 0, the centre, and y = 0 at 1, the top.
    glUniform2f(view, static_cast<float>(width), static_cast<float>(height));
}

// Blending is what lets a line's partial cover show, but it governs polygons too: with it off,
// their alpha no longer mixes with what is beneath.
void ofGles2Renderer::setSmoothing(bool on) {
    smoothing = on;
    if (!ready)
        return;
    if (on) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void ofGles2Renderer::drawPolygon(const std::vector<ofPoint>& points, ofColor color, bool filled) {
    if (!ready)
        return;
    vertices.clear();
    for (const ofPoint& p : points)
        vertices.push_back({p.x, p.y, 0, 0});
    // A fan spreads from the first point, so a filled outline must be wholly visible from there,
    // as a convex one is. The loop closes itself, without the first point repeated.
    draw(filled ? GL_TRIANGLE_FAN : GL_LINE_LOOP, color, 0);
}

void ofGles2Renderer::drawLine(ofPoint from, ofPoint to, ofColor color) {
    if (!ready)
        return;
    vertices.clear();
    if (!smoothing) {
        vertices.push_back({from.x, from.y, 0, 0});
        vertices.push_back({to.x, to.y, 0, 0});
        draw(GL_LINES, color, 0);
        return;
    }
    // Worked out in device pixels, where the line is one unit of the view wide, then back in
    // the view's units.
    const float dx = (to.x - from.x) * pixelScale, dy = (to.y - from.y) * pixelScale;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction, and would divide by zero below.
    if (length == 0)
        return;
    const float across = pixelScale / 2 + 1; // past the edge, to where the cover is zero
    const float past = 1;                    // past each end, likewise
    // One device pixel along the line, in the view's units. At scale 2, (10, 10) to (13, 14) gives
    // dx 6, dy 8, length 10, so (0.3, 0.4); across is 2 and side (-0.8, 0.6).
    const float ux = dx / length / pixelScale, uy = dy / length / pixelScale;
    const ofPoint side{-uy * across, ux * across};
    const ofPoint back{ux * past, uy * past};
    // Near pair, then far pair, each in the same side order, so that the strip covers the whole
    // rectangle. In the example this corner is (8.9, 10.2) with offset (2, -1).
    vertices.push_back({from.x - back.x + side.x, from.y - back.y + side.y, across, -past});
    vertices.push_back({from.x - back.x - side.x, from.y - back.y - side.y, -across, -past});
    vertices.push_back({to.x + back.x + side.x, to.y + back.y + side.y, across, length + past});
    vertices.push_back({to.x + back.x - side.x, to.y + back.y - side.y, -across, length + past});
    draw(GL_TRIANGLE_STRIP, color, length);
}

void ofGles2Renderer::draw(unsigned mode, ofColor color, float length) {
    glUniform4f(colour, color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
    // A zero half width tells the shader to cover a shape whole, so drawLine must pass its length
    // in device pixels.
    glUniform2f(line, length > 0 ? pixelScale / 2 : 0, length);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
}
