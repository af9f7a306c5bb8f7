#pragma once

// The whole toolkit: an app base class, a window and its frame loop, frame pacing, input
// dispatch, and 2D drawing.
#include "app.h"
#if defined(__EMSCRIPTEN__)
#include "web/webWindow.h"
#elif defined(_WIN32)
#include "win32/win32Window.h"
#else
#include "linuxWindow.h"
#endif
#include "graphics.h"
#include "input.h"
#include "pacing.h"
#include "window.h"
