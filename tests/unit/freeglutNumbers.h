#pragma once

// The numbers freeglut delivers on X, written out as its documentation gives them: the
// reference the platforms' key and button tables are checked against, with no freeglut on the
// machine. Special keys come after OF_KEY_SPECIAL; buttons are as its mouse callback has them.
namespace freeglut {

constexpr int keyF1 = 1, keyF5 = 5, keyF10 = 10, keyF12 = 12;
constexpr int keyLeft = 100, keyUp = 101, keyRight = 102, keyDown = 103;
constexpr int keyPageUp = 104, keyPageDown = 105, keyHome = 106, keyEnd = 107;
constexpr int keyInsert = 108, keyNumLock = 109, keyBegin = 110, keyDelete = 111;
constexpr int keyShiftL = 112, keyShiftR = 113, keyCtrlL = 114, keyCtrlR = 115;
constexpr int keyAltL = 116, keyAltR = 117;
constexpr int leftButton = 0, middleButton = 1, rightButton = 2;

} // namespace freeglut
