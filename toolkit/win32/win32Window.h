#pragma once

#include <cstdint>

#include "glRenderer.h"
#include "win32Keys.h"
#include "window.h"

struct HWND__;
struct HDC__;

// The real window on Windows: the Win32 API for the window and its messages, WGL for the GL
// context and swap control, OpenGL for drawing. One per process.
class ofAppWin32Window : public ofAppBaseWindow {
  public:
    void setupOpenGL(int width, int height, int screenMode) override;
    void pollEvents() override;
    void waitEvents(clock::time_point deadline) override;
    void swapBuffers() override;
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool on) override;
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    // The performance counter: the standard library's steady clock here is the system time,
    // which is neither steady nor finer than the scheduler's tick.
    clock::time_point now() const override;
    ofRenderer& renderer() override { return gl; }

    // The window procedure's way in.
    bool handle(HWND__* hwnd, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  private:
    void pointer(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void key(std::uintptr_t wParam, std::intptr_t lParam, bool down);

    ofGLRenderer gl;
    HWND__* window = nullptr;
    HDC__* dc = nullptr;
    void* timer = nullptr;
    // A resize met outside pollEvents waits for the next one, rather than reach the app in
    // the middle of whatever call of its caused it.
    bool polling = false;
    bool resizePending = false;
    Win32Wheel wheel, hWheel;
    int width = 0;
    int height = 0;
    // What each key held down delivered, by scan code and extended flag: a key is released
    // with the code it was pressed with, and one with a code of its own makes no character.
    struct HeldKey {
        int code = 0;
        bool fromKeyDown = false;
    };
    HeldKey heldKeys[512];
};

// Programs are written against the GLUT window's name, which on Windows stands for this one,
// so that main is the same on both.
using ofAppGlutWindow = ofAppWin32Window;
