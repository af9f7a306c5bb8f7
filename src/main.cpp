/*
 * Opens a window at 1024x768, which testApp's setup resizes to 200x200.
 */
#include "testApp.h"
#include "toolkit.h"

int main(int /*argc*/, char* /*argv*/[]) {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new testApp());
    return 0;
}
