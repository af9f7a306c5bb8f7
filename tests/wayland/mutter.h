#pragma once

// GNOME's compositor, mutter, nested in a private Xvfb: its output is a window there, so the X
// server's pixels show what it draws and X input (XTest) reaches its seat, as a user's would.

#include <X11/Xlib.h>
#include <optional>
#include <string>
#include <vector>

#include "compositor.h"
#include "harness.h"

namespace wl {

class Mutter {
  public:
    Mutter();
    ~Mutter();
    Mutter(const Mutter&) = delete;
    Mutter& operator=(const Mutter&) = delete;

    // What a client needs: the runtime folder, the socket, llvmpipe whatever GPU there is, and
    // a transparent pointer, which mutter draws into its output.
    std::vector<std::string> clientEnvironment() const;
    // mutter's own messages so far, for failure reports.
    std::string log();

    // The output as the X server has it.
    Image grab() const;
    // Input, in the output's pixels.
    void movePointer(int x, int y);
    void button(bool down);
    void click(int x, int y);

  private:
    // Declared first, ended last: mutter ends with its X server.
    e2e::XServer x_;
    Sandbox sandbox_;
    std::optional<Process> server_;
    std::string socket_;
    Window output_ = 0;
};

} // namespace wl
