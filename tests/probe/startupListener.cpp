/*
 * Listens on the root of an X server and rebuilds what happened there from the event stream. The
 * constructor selects the events; from then on they wait in the connection's queue until a query
 * calls read(), which works through them, joins message pieces by sender and follows new top-level
 * windows. One counter, order_, numbers the events, so that a message and a window's mapping can
 * be compared. The listener must exist before the program under test starts, or it misses what
 * came earlier.
 */
#include "startupListener.h"

#include <algorithm>
#include <stdexcept>

namespace e2e {

StartupListener::StartupListener(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_)
        throw std::runtime_error("cannot connect to " + display);
    root_ = DefaultRootWindow(display_);
    begin_ = XInternAtom(display_, "_NET_STARTUP_INFO_BEGIN", False);
    more_ = XInternAtom(display_, "_NET_STARTUP_INFO", False);
    startupId_ = XInternAtom(display_, "_NET_STARTUP_ID", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    // The messages come to those who select PropertyChangeMask on the root.
    XSelectInput(display_, root_, PropertyChangeMask | SubstructureNotifyMask);
    // The round trip makes sure the server has the selection before the constructor returns, so
    // nothing started afterwards goes unheard.
    XSync(display_, False);
}

StartupListener::~StartupListener() {
    XCloseDisplay(display_);
}

std::optional<std::string> StartupListener::startupIdOf(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> value;
    // A property of another type or format counts as none, while an empty UTF8_STRING gives an
    // empty string, not nothing.
    if (XGetWindowProperty(display_, window, startupId_, 0, 1 << 16, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        type == utf8_ && format == 8)
        value = std::string(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return value;
}

// Followed from its creation on: what it carried before this listener heard of it is read at
// once, and a window already mapped by then counts as mapped then.
void StartupListener::follow(Window window) {
    // Selecting comes before reading: a change made after the selection arrives as an event, and
    // one made before it is seen by the reads below. The other way round, a change between the two
    // would be lost.
    XSelectInput(display_, window, StructureNotifyMask | PropertyChangeMask);
    Followed& followed = windows_[window];
    followed.startupId = startupIdOf(window);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) && attributes.map_state != IsUnmapped) {
        followed.mappedAt = order_;
        followed.idAtMap = followed.startupId;
    }
}

void StartupListener::read() {
    XSync(display_, False);
    // follow() makes round trips that can bring in more events, so the queue is asked again after
    // each one.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        ++order_;
        switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == root_)
                follow(event.xcreatewindow.window);
            break;
        case PropertyNotify:
            // Once the window is mapped its id is frozen, so a later change or removal of the
            // property does not touch the record.
            if (event.xproperty.atom == startupId_)
                if (const auto found = windows_.find(event.xproperty.window);
                    found != windows_.end() && found->second.mappedAt < 0)
                    found->second.startupId = startupIdOf(event.xproperty.window);
            break;
        case MapNotify:
            // A map is reported twice, through the root's selection and through the window's own;
            // the latter, where event and window are the same, is used. The test on mappedAt keeps
            // the first mapping when the window is unmapped and mapped again, or when follow()
            // already found it mapped.
            if (const auto found = windows_.find(event.xmap.window);
                event.xmap.event == event.xmap.window && found != windows_.end() &&
                found->second.mappedAt < 0) {
                found->second.mappedAt = order_;
                found->second.idAtMap = found->second.startupId;
            }
            break;
        case ClientMessage: {
            const XClientMessageEvent& piece = event.xclient;
            if (piece.format != 8 || (piece.message_type != begin_ && piece.message_type != more_))
                break;
            const auto partial = partial_.find(piece.window);
            if (piece.message_type == begin_) {
                if (partial != partial_.end())
                    ++stray_; // a message begun again before its end
                partial_[piece.window] = {"", order_};
            } else if (partial == partial_.end()) {
                ++stray_;
                break;
            }
            auto& [bytes, first] = partial_[piece.window];
            const char* const data = piece.data.b;
            // A piece with no nul is all text and more must follow. A text of 45 bytes comes as
            // 20, 20 and 5 with the nul; one of exactly 40 needs a third piece that starts with
            // the nul.
            const char* const end = std::find(data, data + 20, '\0');
            bytes.append(data, end);
            if (end != data + 20) {
                Message message;
                message.text = bytes;
                message.order = first;
                // parse() may fail after storing some pairs, so these are dropped; the message
                // itself is kept with its text.
                if (!parse(message.text, message.type, message.values))
                    message.values.clear();
                messages_.push_back(message);
                partial_.erase(piece.window);
            }
            break;
        }
        default:
            break;
        }
    }
}

std::vector<StartupListener::Message> StartupListener::messages() {
    read();
    return messages_;
}

int StartupListener::strayPieces() {
    read();
    int pieces = stray_;
    for (const auto& [sender, partial] : partial_)
        pieces += 1 + static_cast<int>(partial.first.size() / 20);
    return pieces;
}

bool StartupListener::cameAfterMapOf(const Message& message, Window window) {
    read();
    // The first piece decides, not the last: with the map as event 7, a message begun at 5 and
    // ended at 9 did not come after it. A window unknown or not yet mapped gives false.
    const auto found = windows_.find(window);
    return found != windows_.end() && found->second.mappedAt >= 0 &&
           found->second.mappedAt < message.order;
}

std::optional<std::string> StartupListener::startupIdAtMap(Window window) {
    read();
    // Nothing can mean a window never followed, one not mapped yet, or one mapped without an id.
    const auto found = windows_.find(window);
    return found == windows_.end() ? std::nullopt : found->second.idAtMap;
}

bool StartupListener::parse(const std::string& text, std::string& type,
                            std::map<std::string, std::string>& values) {
    // `new: ID=a NAME="My App"` gives the type "new", ID as "a" and NAME as "My App". A type with
    // nothing after the colon is valid and has no values.
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    type = text.substr(0, colon);
    size_t at = colon + 1;
    for (;;) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at == text.size())
            return true;
        const size_t equals = text.find('=', at);
        if (equals == std::string::npos)
            return false;
        const std::string key = text.substr(at, equals - at);
        // A space in the key means a word without "=" came before it, as in "ID NAME=x".
        if (key.find(' ') != std::string::npos)
            return false;
        std::string value;
        bool quoted = false;
        for (at = equals + 1; at < text.size(); ++at) {
            const char c = text[at];
            // Tested before the quote and the space, so that an escaped one is taken as text,
            // inside quotes and outside. A backslash that ends the text stands for itself.
            if (c == '\\' && at + 1 < text.size()) {
                value += text[++at];
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ' ' && !quoted) {
                break;
            } else {
                value += c;
            }
        }
        if (quoted)
            return false;
        // A key given twice keeps its last value.
        values[key] = value;
    }
}

} // namespace e2e
