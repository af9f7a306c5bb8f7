#pragma once

#include <string>

// What a desktop's launcher hands the program it starts in one environment variable, for the
// program to give back once its window is up: DESKTOP_STARTUP_ID on X, XDG_ACTIVATION_TOKEN on
// Wayland. Read as the window opens; then the variable is removed, once the token has been
// handed back or cannot be, so that nothing the program starts takes it for its own.
class LinuxLaunchToken {
  public:
    explicit LinuxLaunchToken(const char* variable);

    // Whether the launcher gave one, and what; empty when it gave none.
    bool given() const { return given_; }
    const std::string& value() const { return value_; }
    // Handed back, or not to be: forgotten, and the variable removed.
    void done();

  private:
    const char* variable_;
    std::string value_;
    bool given_ = false;
};
