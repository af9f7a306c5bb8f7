/*
 * Turns a WAYLAND_DEBUG log into lines of one spelling and answers questions about them by text
 * search. update() sorts the file's lines into protocol_ and other_; the queries read what it last
 * stored, so it must run before them, and again to take in later output. Queries about the
 * toplevel first find its wl_surface through toplevelSurface() and give nothing, or zero, while
 * the log shows none.
 */
#include "protocolLog.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace wl {

void ProtocolLog::update() {
    // Both stores are rebuilt from the whole file, so lines read before are not doubled. A file
    // that cannot be opened leaves them empty.
    protocol_.clear();
    other_.clear();
    std::ifstream in(path_, std::ios::binary);
    // libwayland's time stamp starts each line. 1.21 writes
    // "[1234567.890]  -> wl_surface@3.commit()"; 1.23 names the queue after the stamp and
    // writes "wl_surface#3", in the arguments too. Kept in the first form, whichever it was.
    static const std::regex stamp(R"(^(\[ *[0-9]+\.[0-9]{3}\] )(\{[^}]*\} )?)");
    // The "]" in the class covers a name printed in brackets: "[unknown]#7" becomes "[unknown]@7".
    static const std::regex object(R"(([A-Za-z0-9_\]]+)#([0-9]+))");
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, match, stamp))
            protocol_.push_back(match.str(1) +
                                std::regex_replace(match.suffix().str(), object, "$1@$2"));
        else
            other_ += line + "\n";
    }
}

namespace {

// The toplevel's wl_surface, as "wl_surface@N", or empty.
std::string toplevelSurface(const std::vector<std::string>& protocol) {
    static const std::regex xdgSurface(
        R"(get_xdg_surface\(new id xdg_surface@[0-9]+, (wl_surface@[0-9]+)\))");
    std::smatch match;
    // The first match wins, so an xdg_surface made later, for a popup or a second window, does not
    // change the answer.
    for (const std::string& line : protocol)
        if (std::regex_search(line, match, xdgSurface))
            return match[1];
    return "";
}

} // namespace

std::vector<ProtocolLog::Request> ProtocolLog::calls(const std::string& text) const {
    std::vector<Request> found;
    for (size_t index = 0; index < protocol_.size(); ++index) {
        const std::string& line = protocol_[index];
        const size_t at = line.find(text);
        if (at == std::string::npos)
            continue;
        const size_t open = at + text.size();
        found.push_back({index, std::stod(line.substr(line.find('[') + 1)),
                         line.substr(open, line.rfind(')') - open)});
    }
    return found;
}

std::vector<ProtocolLog::Request> ProtocolLog::requests(const std::string& object,
                                                        const std::string& name) const {
    return object.empty() ? std::vector<Request>{} : calls(" -> " + object + "." + name + "(");
}

std::vector<ProtocolLog::Request> ProtocolLog::events(const std::string& object,
                                                      const std::string& name) const {
    // An event's object follows the stamp's "] " directly, while a request has the arrow in
    // between, so neither search finds the other's lines.
    return object.empty() ? std::vector<Request>{} : calls("] " + object + "." + name + "(");
}

std::vector<ProtocolLog::Request> ProtocolLog::requestsOn(const std::string& interface,
                                                          const std::string& name) const {
    return on(" -> " + interface + "@", name);
}

std::vector<ProtocolLog::Request> ProtocolLog::eventsOn(const std::string& interface,
                                                        const std::string& name) const {
    return on("] " + interface + "@", name);
}

std::string ProtocolLog::toplevel() const {
    return toplevelSurface(protocol_);
}

std::vector<ProtocolLog::Request> ProtocolLog::on(const std::string& lead,
                                                  const std::string& name) const {
    std::vector<Request> found;
    const std::string call = "." + name + "(";
    for (size_t index = 0; index < protocol_.size(); ++index) {
        const std::string& line = protocol_[index];
        const size_t at = line.find(lead);
        const size_t id = at + lead.size();
        const size_t open = at == std::string::npos ? at : line.find(call, id);
        if (open == std::string::npos || open == id ||
            line.find_first_not_of("0123456789", id) != open)
            continue;
        const size_t arguments = open + call.size();
        found.push_back({index, std::stod(line.substr(line.find('[') + 1)),
                         line.substr(arguments, line.rfind(')') - arguments)});
    }
    return found;
}

std::vector<ProtocolLog::Request> ProtocolLog::toplevelRequests(const std::string& name) const {
    return requests(toplevelSurface(protocol_), name);
}

std::vector<ProtocolLog::Request> ProtocolLog::toplevelFrames() const {
    const auto attaches = toplevelRequests("attach");
    std::vector<Request> frames;
    size_t next = 0;
    for (const Request& commit : toplevelRequests("commit")) {
        bool attached = false;
        for (; next < attaches.size() && attaches[next].line < commit.line; ++next)
            attached = true;
        if (attached)
            frames.push_back(commit);
    }
    return frames;
}

int ProtocolLog::toplevelSubsurfaces() const {
    const std::string surface = toplevelSurface(protocol_);
    if (surface.empty())
        return 0;
    // The closing parenthesis after the surface keeps wl_surface@3 from matching wl_surface@31.
    // Each creation counts, whether or not the subsurface was destroyed later.
    const std::regex subsurface(
        "get_subsurface\\(new id wl_subsurface@[0-9]+, wl_surface@[0-9]+, " + surface + "\\)");
    int count = 0;
    for (const std::string& line : protocol_)
        count += std::regex_search(line, subsurface);
    return count;
}

bool ProtocolLog::offered(const std::string& interface) const {
    // The quotes and commas make the name match whole, as in global(5, "wl_seat", 7), and not as
    // part of a longer one.
    const std::string global = ", \"" + interface + "\", ";
    for (const std::string& line : protocol_)
        if (line.find(".global(") != std::string::npos && line.find(global) != std::string::npos)
            return true;
    return false;
}

std::string ProtocolLog::toplevelObject(const std::string& request) const {
    const std::string surface = toplevelSurface(protocol_);
    if (surface.empty())
        return "";
    // Finds requests whose only arguments are the new id and then the surface. The request's name
    // goes into the pattern as it is, so it must hold no regex characters.
    const std::regex made("\\." + request + "\\(new id ([a-z0-9_]+@[0-9]+), " + surface + "\\)");
    std::smatch match;
    for (const std::string& line : protocol_)
        if (std::regex_search(line, match, made))
            return match[1];
    return "";
}

std::optional<std::pair<int, int>> ProtocolLog::toplevelBufferSize() const {
    const auto attaches = toplevelRequests("attach");
    if (attaches.empty())
        return std::nullopt;
    const std::string& attached = attaches.back().arguments;
    // For "wl_buffer@9, 0, 0" this is "(new id wl_buffer@9, ", which ends just before the numbers.
    // An attach of no buffer logs "nil", which no creation matches, so the result is then nothing.
    const std::string made = "(new id " + attached.substr(0, attached.find(',')) + ", ";
    // wl_shm_pool.create_buffer(id, offset, width, height, stride, format) and
    // zwp_linux_buffer_params_v1.create_immed(id, width, height, format, flags). Ids are used
    // again once freed: the last one made before the attach.
    for (size_t index = attaches.back().line; index-- > 0;) {
        const std::string& line = protocol_[index];
        const size_t at = line.find(made);
        if (at == std::string::npos)
            continue;
        std::istringstream numbers(line.substr(at + made.size()));
        int offset = 0, width = 0, height = 0;
        char comma = 0;
        // create_buffer has the offset ahead of the size: from "0, 640, 480, 2560" the 0 is
        // dropped here and 640 and 480 are read below. create_immed starts with the width.
        if (line.find(".create_buffer(") != std::string::npos)
            numbers >> offset >> comma;
        numbers >> width >> comma >> height;
        if (!numbers)
            return std::nullopt;
        return std::pair(width, height);
    }
    return std::nullopt;
}

int commitsInLast(const ProtocolLog& log, double seconds) {
    const auto commits = log.toplevelRequests("commit");
    if (commits.empty())
        return 0;
    // The span is counted back from the last commit, not from now, and its start is left out: with
    // the last at 5000 ms and one second, a commit at 4000 is not counted and one at 4001 is.
    const double from = commits.back().ms - seconds * 1000;
    int count = 0;
    for (const auto& commit : commits)
        count += commit.ms > from;
    return count;
}

} // namespace wl
