/*
 * Keeps a list of outputs and derives from it the buffer scale and the size a window has to fit.
 * An output has to be added before anything is said of it, since the setters, enter and leave
 * ignore one that find does not know. The ids are compared as pointers and never dereferenced.
 */
#include "waylandOutputs.h"

#include <algorithm>

WaylandOutputs::Output* WaylandOutputs::find(const void* output) {
    const auto it = std::find_if(outputs.begin(), outputs.end(),
                                 [output](const Output& o) { return o.id == output; });
    return it == outputs.end() ? nullptr : &*it;
}

void WaylandOutputs::add(const void* output) {
    // An output added twice keeps its first entry, with the scale and entered flag it has by then.
    if (!find(output))
        outputs.push_back({output, 1, false});
}

void WaylandOutputs::remove(const void* output) {
    outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                                 [output](const Output& o) { return o.id == output; }),
                  outputs.end());
}

void WaylandOutputs::setScale(const void* output, int scale) {
    if (Output* o = find(output))
        o->scale = std::max(scale, 1);
}

// Entering an output the registry has not announced (or has taken back) counts for nothing.
void WaylandOutputs::enter(const void* output) {
    if (Output* o = find(output))
        o->entered = true;
}

void WaylandOutputs::leave(const void* output) {
    if (Output* o = find(output))
        o->entered = false;
}

int WaylandOutputs::scale() {
    int largest = 0;
    for (const Output& o : outputs)
        if (o.entered)
            largest = std::max(largest, o.scale);
    if (largest > 0)
        last = largest;
    return last;
}

void WaylandOutputs::setSize(const void* output, int width, int height) {
    if (Output* o = find(output)) {
        o->width = width;
        o->height = height;
    }
}

std::pair<int, int> WaylandOutputs::size() const {
    // An entered output that has not said its size does not count here; if no other entered one
    // has, the choice is among all outputs.
    const bool onAny = std::any_of(outputs.begin(), outputs.end(),
                                   [](const Output& o) { return o.entered && o.width > 0; });
    // {0, 0} means none chosen yet, so the first output with a size is taken. After that the
    // smaller area wins: 1920x1080 over 2560x1440.
    std::pair<int, int> smallest{0, 0};
    for (const Output& o : outputs)
        if ((o.entered || !onAny) && o.width > 0 && o.height > 0 &&
            (smallest.first == 0 || o.width * o.height < smallest.first * smallest.second))
            smallest = {o.width, o.height};
    return smallest;
}
