/*
 * Records the sizes at which each window created on the root was visible to the user. The
 * constructor subscribes to the root's events, and nothing is processed until of calls read, which
 * drains the queue and passes each event on to follow, reparented or update. records_ holds what
 * is known of each followed window, and topLevelMapped_ whether each child of the root is mapped.
 * A size counts only while both the window and its top-level window are mapped.
 */
#include "shownSizes.h"

#include <stdexcept>

namespace e2e {

ShownSizes::ShownSizes(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_)
        throw std::runtime_error("cannot connect to " + display);
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    // The server has taken the subscription by the time the constructor returns, so a client
    // started afterwards is seen from its creation.
    XSync(display_, False);
}

ShownSizes::~ShownSizes() {
    XCloseDisplay(display_);
}

// Every window made on the root may turn out to be the client. What happened to it before it
// is followed is read back at once: between its creation and then, no window manager has had
// the time to show it.
void ShownSizes::follow(Window window, int width, int height) {
    // The root's subscription covers only its direct children, so this one keeps the events coming
    // once the window sits inside a frame. It precedes the query below, so that no change falls
    // between the two.
    XSelectInput(display_, window, StructureNotifyMask);
    Record& record = records_[window];
    record.width = width;
    record.height = height;
    record.topLevel = window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes)) {
        record.width = attributes.width;
        record.height = attributes.height;
        record.mapped = attributes.map_state != IsUnmapped;
    }
}

// The top-level window is the root's child that holds the new parent: a frame, which may
// hold the client in a window of its own.
void ShownSizes::reparented(Window window, Window parent) {
    const auto found = records_.find(window);
    if (found == records_.end())
        return;
    Window topLevel = window;
    // Climbs until the root, keeping the last window passed. For a client in a holder inside a
    // frame, topLevel is first the holder, then the frame. If the new parent is the root itself,
    // the loop does not run and the window is its own top level.
    for (Window at = parent; at != root_;) {
        topLevel = at;
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, at, &root, &up, &children, &count))
            break;
        if (children)
            XFree(children);
        at = up;
    }
    found->second.topLevel = topLevel;
}

void ShownSizes::update(Window window) {
    const auto found = records_.find(window);
    if (found == records_.end())
        return;
    Record& record = found->second;
    // A frame with no map event so far counts as unmapped, so a client mapped inside it is not yet
    // shown.
    const bool shown =
        record.mapped && (record.topLevel == window || topLevelMapped_[record.topLevel]);
    const std::pair size(record.width, record.height);
    // Only a repeat of the latest size is dropped: 200x200, 300x200, 200x200 stays three entries.
    // This also absorbs events that arrive twice, through the root and through the window.
    if (shown && (record.shown.empty() || record.shown.back() != size))
        record.shown.push_back(size);
}

void ShownSizes::read() {
    // The round trip brings in the events for everything the server has done so far, so the loop
    // sees them all.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == root_)
                follow(event.xcreatewindow.window, event.xcreatewindow.width,
                       event.xcreatewindow.height);
            break;
        case ConfigureNotify:
            if (const auto found = records_.find(event.xconfigure.window);
                found != records_.end()) {
                found->second.width = event.xconfigure.width;
                found->second.height = event.xconfigure.height;
                update(event.xconfigure.window);
            }
            break;
        case ReparentNotify:
            reparented(event.xreparent.window, event.xreparent.parent);
            update(event.xreparent.window);
            break;
        case MapNotify:
        case UnmapNotify: {
            const Window window = event.type == MapNotify ? event.xmap.window : event.xunmap.window;
            const bool mapped = event.type == MapNotify;
            // xany.window is the window the event was selected on, so this holds only for children
            // of the root, not for a client mapped inside its frame.
            if (event.xany.window == root_)
                topLevelMapped_[window] = mapped;
            if (const auto found = records_.find(window); found != records_.end())
                found->second.mapped = mapped;
            // Mapping a frame can make the client inside it visible without any event for the
            // client, so records under this top level are checked too.
            for (const auto& [client, record] : records_)
                if (client == window || record.topLevel == window)
                    update(client);
            break;
        }
        default:
            break;
        }
    }
}

// Catches up with the server first. A window that was never followed gives an empty list, just
// like one never shown.
std::vector<std::pair<int, int>> ShownSizes::of(Window client) {
    read();
    const auto found = records_.find(client);
    return found == records_.end() ? std::vector<std::pair<int, int>>{} : found->second.shown;
}

std::string describe(const std::vector<std::pair<int, int>>& sizes) {
    std::string text;
    for (const auto& [width, height] : sizes)
        text += (text.empty() ? "" : ", ") + std::to_string(width) + "x" + std::to_string(height);
    return text.empty() ? "none" : text;
}

} // namespace e2e
