#include "fault.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

bool failing = false;

class LostRenderer : public ofRenderer {
  public:
    void beginFrame(int, int, ofColor) override {}
    void setSmoothing(bool) override {}
    void drawPolygon(const std::vector<ofPoint>&, ofColor, bool) override {}
    void drawLine(ofPoint, ofPoint, ofColor) override {}
} lostRenderer;

} // namespace

const char* faultProgramName() {
    return program_invocation_short_name;
}

void faultFail(const char* format, ...) {
    failing = true;
    char message[640];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", faultProgramName(), message);
    std::exit(1);
}

bool faultFailing() {
    return failing;
}

ofRenderer& faultLostRenderer() {
    return lostRenderer;
}
