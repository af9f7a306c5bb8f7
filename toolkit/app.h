#pragma once

// The application base class. The toolkit owns the object handed to ofRunApp and calls
// these from its loop, one at a time, on the program's only thread.
class ofBaseApp {
  public:
    virtual ~ofBaseApp() = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int /*w*/, int /*h*/) {}
    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}

    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased() {}

    // Sound callbacks. There is no sound back end, so they are never delivered.
    virtual void audioReceived(float* /*input*/, int /*bufferSize*/, int /*nChannels*/) {}
    virtual void audioRequested(float* /*output*/, int /*bufferSize*/, int /*nChannels*/) {}

    // The latest pointer position, written before every mouse callback.
    int mouseX = 0;
    int mouseY = 0;
};
