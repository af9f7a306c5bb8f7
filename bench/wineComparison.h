#pragma once

#include <string>

#include "harness.h"

// The native build and the Windows build under Wine, both timed from the X server, as a
// table. OUTDIR receives each run's presentation times, one per line in ns, as native.dat and
// wine.dat.
void compareWithWine(e2e::XServer& x, const std::string& program, const std::string& wine,
                     const std::string& exe, const std::string& prefix, const std::string& out);
