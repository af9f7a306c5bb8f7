#pragma once

// The sizes a top-level window was shown at, watched from a connection of its own from before
// the window exists: its size at each moment from when it and the top-level window holding it,
// a window manager's frame, are first both mapped.

#include <X11/Xlib.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class ShownSizes {
  public:
    explicit ShownSizes(const std::string& display);
    ~ShownSizes();
    ShownSizes(const ShownSizes&) = delete;
    ShownSizes& operator=(const ShownSizes&) = delete;

    // Reads what has happened so far; the sizes the window was shown at, in order, each once
    // until it changes.
    std::vector<std::pair<int, int>> of(Window client);

  private:
    struct Record {
        int width = 0, height = 0;
        bool mapped = false;
        Window topLevel = 0;
        std::vector<std::pair<int, int>> shown;
    };
    void follow(Window window, int width, int height);
    void reparented(Window window, Window parent);
    void update(Window window);
    void read();

    Display* display_ = nullptr;
    Window root_ = 0;
    std::map<Window, Record> records_;
    std::map<Window, bool> topLevelMapped_;
};

// "1024x768, 200x200", for messages.
std::string describe(const std::vector<std::pair<int, int>>& sizes);

} // namespace e2e
