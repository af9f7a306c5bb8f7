#pragma once

// freeglut's special-key numbers, which its Linux keyboard callback delivers after
// OF_KEY_SPECIAL: the other platforms' key tables give the same, so that an app sees one set of
// codes everywhere.
constexpr int glutF1 = 1;
constexpr int glutLeft = 100, glutUp = 101, glutRight = 102, glutDown = 103;
constexpr int glutPageUp = 104, glutPageDown = 105, glutHome = 106, glutEnd = 107;
constexpr int glutInsert = 108, glutNumLock = 109, glutBegin = 110, glutDelete = 111;
constexpr int glutShiftL = 112, glutShiftR = 113, glutCtrlL = 114, glutCtrlR = 115;
constexpr int glutAltL = 116, glutAltR = 117;
