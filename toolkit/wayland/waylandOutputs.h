#pragma once

#include <utility>
#include <vector>

// The outputs a surface is on and the scale its buffer should have: the largest integer scale
// among them, so that it is sharp on each. On none (not shown yet, or hidden) it keeps the last
// one, 1 at first, so that a window shown again does not draw at another scale in between.
// Outputs are named by whatever pointer the caller keeps for them.
// The window is to fit the smallest of the outputs it is on (of all, while on none), in device
// pixels; {0, 0} while no output has said its size.
class WaylandOutputs {
  public:
    void add(const void* output);
    // An output gone from the compositor: the surface is no longer on it either.
    void remove(const void* output);
    void setScale(const void* output, int scale);
    void setSize(const void* output, int width, int height);
    void enter(const void* output);
    void leave(const void* output);
    int scale();
    std::pair<int, int> size() const;

  private:
    struct Output {
        const void* id;
        int scale;
        bool entered;
        int width = 0;
        int height = 0;
    };
    Output* find(const void* output);

    std::vector<Output> outputs;
    int last = 1;
};
