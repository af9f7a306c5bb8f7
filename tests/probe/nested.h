#pragma once

// A desktop compositor nested in a private Xvfb, as a developer tries one: GNOME's mutter or
// KDE Plasma's KWin. Its output is a window there, so the X server's pixels show what it draws
// and X input (XTest) reaches its seat, as a user's would.

#include <X11/Xlib.h>
#include <optional>
#include <string>
#include <vector>

#include "compositor.h"
#include "harness.h"

namespace wl {

// A rectangle of the output, edges included.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// Where the window's grey content is: the rows with a long run of the background's exact grey,
// longer than the discs are wide, which nothing else on the output has.
Box greyContent(const Image& image);

class Nested {
  public:
    enum class Kind { mutter, kwin };
    // scale: the output's, KWin only.
    explicit Nested(Kind kind, double scale = 1);
    ~Nested();
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

    Kind kind() const { return kind_; }
    // What a client needs: the runtime folder, the socket, llvmpipe whatever GPU there is, and
    // a transparent pointer, which the compositor draws into its output.
    std::vector<std::string> clientEnvironment() const;
    const Sandbox& sandbox() const { return sandbox_; }
    // The compositor's own messages so far, for failure reports.
    std::string log();

    // The output as the X server has it, in device pixels.
    Image grab() const;
    // Input, in the output's device pixels.
    void movePointer(int x, int y);
    void button(bool down);
    void click(int x, int y);

  private:
    void startMutter();
    void startKWin(double scale);

    Kind kind_;
    // Declared first, ended last: a compositor ends with its X server, and KWin, left without
    // it, spins on instead.
    e2e::XServer x_;
    Sandbox sandbox_;
    std::optional<Process> server_;
    std::string socket_;
    Window output_ = 0;
};

} // namespace wl
