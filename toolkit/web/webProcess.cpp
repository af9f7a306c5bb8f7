#include "process.h"

#include <cstdlib>
#include <emscripten.h>

#include "baseWindow.h"

// In webWindow.js.
extern "C" {
void webWindowCatchPageHide();
void webWindowProgramName(char* name, int size);
}

namespace {

bool pageHidden = false;

} // namespace

const char* ofProgramName() {
    static char name[64] = "";
    if (!name[0])
        webWindowProgramName(name, sizeof name);
    return name;
}

// The page going away: no animation frame may come after it to end the loop, so the app's
// exit runs here and then.
extern "C" EMSCRIPTEN_KEEPALIVE void webWindowPageHidden() {
    pageHidden = true;
    ofEndLoop();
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

// A page has no process to end: the browser ends its scripts.
void ofBoundEnding(int) {}
