#pragma once

#include <cstdint>

#include "baseWindow.h"
#include "glRenderer.h"
#include "win32Keys.h"
#include "win32Scale.h"
#include "win32Time.h"

struct HWND__;
struct HDC__;

// The real window on Windows: the Win32 API for the window and its messages, WGL for the GL
// context and swap control, OpenGL for drawing. One per process.
class ofAppWin32Window : public ofAppBaseWindow {
  public:
    void setupOpenGL(int width, int height, int screenMode) override;
    void showWindow() override;
    void pollEvents() override;
    void sleepUntil(clock::time_point deadline) override;
    void waitEvents(clock::time_point deadline) override;
    void swapBuffers() override;
    void setWindowShape(int width, int height) override;
    void setVerticalSync(bool on) override;
    clock::time_point now() const override { return win32Now(); }
    ofRenderer& renderer() override { return gl; }

    // The window procedure's way in.
    bool handle(HWND__* hwnd, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  private:
    void pointer(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void key(std::uintptr_t wParam, std::intptr_t lParam, bool down);
    void resized(Win32Size units);
    void dpiChanged(unsigned newDpi, Win32Size suggested, int x, int y);
    float scaleAt(HWND__* hwnd, unsigned dpi, Win32Size units) const;

    ofGLRenderer gl;
    HWND__* window = nullptr;
    HDC__* dc = nullptr;
    Win32Timer timer;
    // The window's DPI and its device pixels per unit: what the app hears of sizes and
    // positions is divided by it, what it draws is multiplied.
    unsigned dpi = win32::defaultDpi;
    float scale = 1;
    bool fullScreen = false;
    // While the window takes the size its new DPI gives it, which the app hears of in units.
    bool rescaling = false;
    // A resize met outside pollEvents waits for the next one, rather than reach the app in
    // the middle of whatever call of its caused it.
    bool polling = false;
    bool resizePending = false;
    Win32Wheel wheel, hWheel;
    // What each key held down delivered, by scan code and extended flag: a key is released
    // with the code it was pressed with, and one with a code of its own makes no character.
    struct HeldKey {
        int code = 0;
        bool fromKeyDown = false;
    };
    HeldKey heldKeys[512];
};
