/*
 * Keeps one entry for each announced output, with its scale and whether the surface is on it, and
 * works out the buffer scale from the entered ones. An output has to be added before setScale or
 * enter has any effect on it.
 */
#include "waylandOutputs.h"

#include <algorithm>

WaylandOutputs::Output* WaylandOutputs::find(const void* output) {
    const auto it = std::find_if(outputs.begin(), outputs.end(),
                                 [output](const Output& o) { return o.id == output; });
    return it == outputs.end() ? nullptr : &*it;
}

void WaylandOutputs::add(const void* output) {
    // A new output counts as scale 1 and not entered until told otherwise; a second add keeps what
    // is known.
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
    // Zero marks that no output is entered, as setScale lets no stored scale fall below 1.
    int largest = 0;
    for (const Output& o : outputs)
        if (o.entered)
            largest = std::max(largest, o.scale);
    if (largest > 0)
        last = largest;
    return last;
}
