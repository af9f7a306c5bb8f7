/*
 * Copies an environment variable when constructed; done() then removes it, so processes started
 * later do not inherit it.
 */
#include "launchToken.h"

#include <cstdlib>

LinuxLaunchToken::LinuxLaunchToken(const char* variable) : variable_(variable) {
    if (const char* value = std::getenv(variable)) {
        value_ = value;
        given_ = true;
    }
}

void LinuxLaunchToken::done() {
    if (!given_)
        return;
    unsetenv(variable_);
    value_.clear();
    given_ = false;
}
