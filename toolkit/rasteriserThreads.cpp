/*
 * LP_NUM_THREADS is set to 0 only where it was absent, so undoing it is a plain unset.
 */
#include "rasteriserThreads.h"

#include "process.h"

namespace {

const char variable[] = "LP_NUM_THREADS";

} // namespace

ofRasteriserThreads::ofRasteriserThreads() : setHere(!ofEnvironmentHas(variable)) {
    if (setHere)
        ofSetEnvironment(variable, "0");
}

ofRasteriserThreads::~ofRasteriserThreads() {
    if (setHere)
        ofSetEnvironment(variable, nullptr);
}
