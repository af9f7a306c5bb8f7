#pragma once

// The startup-notification messages broadcast on an X server's root, as a launcher and a
// window manager's launch feedback hear them: from a connection of its own, opened before the
// program starts, each message joined from its 20-byte pieces and read as the protocol says.
// Beside them, each top-level window's first mapping and the _NET_STARTUP_ID it carried then,
// in the order the server sent it all.

#include <X11/Xlib.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class StartupListener {
  public:
    struct Message {
        std::string text; // as it came, up to its nul
        std::string type; // before the colon: "new", "change", "remove"
        // Each key's value, unquoted and unescaped; nothing if the text is not of that form.
        std::map<std::string, std::string> values;
        long order = 0; // of its first piece, among the events this listener got
    };

    explicit StartupListener(const std::string& display);
    ~StartupListener();
    StartupListener(const StartupListener&) = delete;
    StartupListener& operator=(const StartupListener&) = delete;

    // The messages that came whole so far, in order.
    std::vector<Message> messages();
    // Pieces so far that began no message (_NET_STARTUP_INFO with no _NET_STARTUP_INFO_BEGIN
    // before it) or whose message has not ended.
    int strayPieces();
    // Whether the window had been mapped when the message's first piece came.
    bool cameAfterMapOf(const Message& message, Window window);
    // The window's _NET_STARTUP_ID as it was when the window was first mapped, if it had one.
    std::optional<std::string> startupIdAtMap(Window window);

    // The protocol's `TYPE: KEY=VALUE KEY="VALUE" …`, a backslash escaping the byte after it.
    static bool parse(const std::string& text, std::string& type,
                      std::map<std::string, std::string>& values);

  private:
    struct Followed {
        long mappedAt = -1;
        std::optional<std::string> startupId; // as last seen before the first map
        std::optional<std::string> idAtMap;
    };
    void read();
    void follow(Window window);
    std::optional<std::string> startupIdOf(Window window);

    Display* display_ = nullptr;
    Window root_ = 0;
    Atom begin_ = None, more_ = None, startupId_ = None, utf8_ = None;
    long order_ = 0;
    std::map<Window, Followed> windows_;
    std::map<Window, std::pair<std::string, long>> partial_; // by sender: bytes, first piece
    std::vector<Message> messages_;
    int stray_ = 0;
};

} // namespace e2e
