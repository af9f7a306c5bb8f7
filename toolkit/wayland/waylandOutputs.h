#pragma once

#include <vector>

// The outputs a surface is on and the scale its buffer should have: the largest integer scale
// among them, so that it is sharp on each. On none (not shown yet, or hidden) it keeps the last
// one, 1 at first, so that a window shown again does not draw at another scale in between.
// Outputs are named by whatever pointer the caller keeps for them.
class WaylandOutputs {
  public:
    void add(const void* output);
    // An output gone from the compositor: the surface is no longer on it either.
    void remove(const void* output);
    void setScale(const void* output, int scale);
    void enter(const void* output);
    void leave(const void* output);
    int scale();

  private:
    struct Output {
        const void* id;
        int scale;
        bool entered;
    };
    Output* find(const void* output);

    std::vector<Output> outputs;
    int last = 1;
};
