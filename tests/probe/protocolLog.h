#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wl {

// The program's requests as libwayland logs them with WAYLAND_DEBUG=client, and the rest of
// what it wrote on standard error.
class ProtocolLog {
  public:
    explicit ProtocolLog(std::string path) : path_(std::move(path)) {}
    // Reads the file again.
    void update();
    // What the program itself wrote on stderr: every line that is not libwayland's.
    const std::string& otherLines() const { return other_; }
    // The requests on the toplevel's surface (the one given an xdg_surface) with that name,
    // as the times (ms) libwayland stamped them and their arguments.
    struct Request {
        size_t line; // among the protocol lines
        double ms;
        std::string arguments;
    };
    std::vector<Request> toplevelRequests(const std::string& name) const;
    // The toplevel's commits that follow an attach: each a new picture.
    std::vector<Request> toplevelFrames() const;
    // Subsurfaces made with the toplevel's surface as parent.
    int toplevelSubsurfaces() const;
    // Whether the compositor announced a global of that interface.
    bool offered(const std::string& interface) const;
    // The object made for the toplevel's surface by that request (for "get_viewport", as
    // "wp_viewport@N"), or empty.
    std::string toplevelObject(const std::string& request) const;
    // The requests of that name on an object, and the events of that name it got.
    std::vector<Request> requests(const std::string& object, const std::string& name) const;
    std::vector<Request> events(const std::string& object, const std::string& name) const;
    // The requests of that name on any object of the interface, and the events of that name
    // any object of it got.
    std::vector<Request> requestsOn(const std::string& interface, const std::string& name) const;
    std::vector<Request> eventsOn(const std::string& interface, const std::string& name) const;
    // The toplevel's surface, as "wl_surface@N", or empty.
    std::string toplevel() const;
    // The width and height of the buffer last attached to the toplevel's surface, as the
    // request that made it gave them (wl_shm's or linux-dmabuf's), or nothing.
    std::optional<std::pair<int, int>> toplevelBufferSize() const;

  private:
    // Lines that hold that text, as requests: the time stamp and the arguments after it.
    std::vector<Request> calls(const std::string& text) const;
    // Lines of calls of that name on "LEADnumber".
    std::vector<Request> on(const std::string& lead, const std::string& name) const;

    std::string path_;
    std::vector<std::string> protocol_;
    std::string other_;
};

// Commits of the toplevel's surface within the span of `seconds` that ends at the last one.
int commitsInLast(const ProtocolLog& log, double seconds);

} // namespace wl
