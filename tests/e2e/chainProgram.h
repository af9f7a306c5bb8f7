#pragma once

// The chain program a test binary is built against: SPRINGCHAIN_EXECUTABLE itself or, where
// the build defines WINE_PREFIX, that Windows executable under WINE_EXECUTABLE.

#include "harness.h"

namespace e2e {

#ifdef WINE_PREFIX
constexpr bool windowsBuild = true;
inline Launcher chainProgram() {
    return underWine(WINE_EXECUTABLE, WINE_PREFIX, SPRINGCHAIN_EXECUTABLE);
}
// With no display to run on. Under Wine, in a prefix of its own: a desktop made there has no
// display, and every later program of the same wineserver would share it.
inline Launcher chainProgramWithoutDisplay() {
    return underWine(WINE_EXECUTABLE, WINE_HEADLESS_PREFIX, SPRINGCHAIN_EXECUTABLE);
}
#else
constexpr bool windowsBuild = false;
inline Launcher chainProgram() {
    return {{SPRINGCHAIN_EXECUTABLE}, {}};
}
inline Launcher chainProgramWithoutDisplay() {
    return chainProgram();
}
#endif

} // namespace e2e
