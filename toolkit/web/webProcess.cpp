#include "ending.h"

#include <cstdlib>
#include <emscripten.h>

#include "window.h"

// In webWindow.js.
extern "C" void webWindowCatchPageHide();

namespace {

bool pageHidden = false;

} // namespace

// The page going away: no animation frame may come after it to end the loop, so the app's
// exit runs here and then.
extern "C" EMSCRIPTEN_KEEPALIVE void webWindowPageHidden() {
    pageHidden = true;
    ofExitApp();
}

void ofCatchEndingRequests() {
    webWindowCatchPageHide();
}

bool ofEndingRequested() {
    return pageHidden;
}

// A page's loop never returns, so nothing asks for this there.
void ofEndAsRequested() {
    std::_Exit(0);
}
