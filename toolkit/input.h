#pragma once

// Key codes above the character range, for keys that have no character.
constexpr int OF_KEY_ESC = 27;
constexpr int OF_KEY_SPECIAL = 256; // plus the window system's code for the key

// Entry points through which a window hands its input to the current app.
// Pointer events before the first frame has been drawn are dropped.
void ofNotifyMouseMoved(int x, int y);
void ofNotifyMouseDragged(int x, int y);
void ofNotifyMousePressed(int x, int y, int button);
void ofNotifyMouseReleased(int x, int y, int button);
void ofNotifyKeyPressed(int key);
void ofNotifyKeyReleased(int key);
void ofNotifyWindowResized(int width, int height);
void ofNotifyWindowClosed();
