#pragma once

#include "baseWindow.h"
#include "gles2Renderer.h"
#include "webKeys.h"

// The real window in a browser: a canvas on the page, Emscripten's HTML5 API for its WebGL
// context and keys, pointer events through webWindow.js, and the browser's animation frames
// for the loop. One per page.
class ofAppWebWindow : public ofAppBaseWindow {
  public:
    void setupOpenGL(int width, int height, int screenMode) override;
    void showWindow() override {} // the canvas is the page's, shown with it
    // The browser delivers events between animation frames, never inside one.
    void pollEvents() override {}
    // Each turn is an animation frame, which the browser starts at the display's pace.
    void sleepUntil(clock::time_point) override {}
    void waitEvents(clock::time_point) override {}
    void swapBuffers() override {} // the browser shows the frame when the callback returns
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool) override {} // animation frames follow the display
    ofRenderer& renderer() override { return gl; }
    // Each of the browser's animation frames is a turn; never returns.
    void runLoop(bool (*turn)()) override;

    // webWindow.js's way in.
    void pointer(int kind, int x, int y, int domButton);
    void touch(int kind, int id, int x, int y);
    void wheel(int x, int y, double dx, double dy, int mode);
    void resized(int cssWidth, int cssHeight, double pixelRatio);
    void key(const char* keyName, const char* code, bool ctrl, bool down);
    // Stops the frames and the input, and runs the app's exit, once something asked to end.
    void endIfAsked();
    // The page going into the browser's back-forward cache, and out of it again.
    void pause();
    void resume();
    // The browser taking the WebGL context away, and giving it back.
    void contextLost();
    void contextRestored();
    // At each animation frame: says so once the context has stayed away too long.
    void watchContext();

  private:
    bool live() const;
    void fitBackingStore(int cssWidth, int cssHeight, double pixelRatio);

    ofGles2Renderer gl;
    WebWheel wheelY, wheelX;
    int reportedWidth = -1, reportedHeight = -1; // as the app was last told
    bool over = false;
    bool paused = false;
    bool contextGone = false;
    bool contextGoneSaid = false;
    clock::duration contextGoneFor{0}; // counted in animation frames, while the page is seen
    clock::time_point lastAnimationFrame{};
};
