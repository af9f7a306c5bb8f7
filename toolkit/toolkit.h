#pragma once

// The whole toolkit: an app base class, a window and its frame loop, frame pacing, input
// dispatch, and 2D drawing.
#include "app.h"
#include "graphics.h"
#include "input.h"
#include "pacing.h"
#include "window.h"

// The platform's window, as the build chose it (CMakeLists.txt).
#include SPRINGCHAIN_PLATFORM_HEADER

// The name programs know their window by, whichever the platform: main is the same on all.
using ofAppGlutWindow = SPRINGCHAIN_PLATFORM_WINDOW;
