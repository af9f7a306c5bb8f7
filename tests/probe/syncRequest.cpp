/*
 * Plays the window manager's side of _NET_WM_SYNC_REQUEST and watches others play it. The free
 * functions find a window's counter, read it and send a request. SyncRequestsSent uses the RECORD
 * extension to count the requests that clients of the server send to one window and keeps the last
 * one's serial; replies gather on its data connection until read() hands them to recorded().
 */
#include "syncRequest.h"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/extensions/sync.h>
#include <cstring>
#include <stdexcept>

namespace e2e {

XID syncCounterOf(Display* dpy, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XID counter = None;
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_WM_SYNC_REQUEST_COUNTER", False), 0,
                           2, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count >= 1)
        counter = static_cast<XID>(reinterpret_cast<const unsigned long*>(data)[0]);
    if (data)
        XFree(data);
    return counter;
}

std::optional<std::int64_t> counterValue(Display* dpy, XID counter) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // The Sync extension has to be initialised on a connection before its other requests are used
    // there.
    if (!XSyncQueryExtension(dpy, &eventBase, &errorBase) || !XSyncInitialize(dpy, &major, &minor))
        return std::nullopt;
    XSyncValue value;
    if (!XSyncQueryCounter(dpy, counter, &value))
        return std::nullopt;
    // The high half carries the sign and the low half is unsigned: 1 and 5 make 4294967301, and -1
    // with 0xffffffff makes -1.
    return (std::int64_t{XSyncValueHigh32(value)} << 32) |
           static_cast<std::uint32_t>(XSyncValueLow32(value));
}

void sendSyncRequest(Display* dpy, Window window, std::int64_t serial) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "_NET_WM_SYNC_REQUEST", False));
    event.xclient.data.l[1] = CurrentTime;
    // The serial travels as two 32-bit halves, the low one first: 0x100000005 goes out as 5 and 1.
    event.xclient.data.l[2] = static_cast<long>(serial & 0xffffffff);
    event.xclient.data.l[3] = static_cast<long>(serial >> 32);
    XSendEvent(dpy, window, False, NoEventMask, &event);
    XFlush(dpy);
}

SyncRequestsSent::SyncRequestsSent(const std::string& displayName, Window window)
    : window_(window) {
    // Two connections, because the one that enables the context is given over to the recorded
    // data; creating, disabling and freeing it go through the other.
    control_ = XOpenDisplay(displayName.c_str());
    data_ = XOpenDisplay(displayName.c_str());
    int major = 0, minor = 0;
    if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) {
        if (control_)
            XCloseDisplay(control_);
        if (data_)
            XCloseDisplay(data_);
        throw std::runtime_error("no RECORD extension on " + displayName);
    }
    protocols_ = XInternAtom(control_, "WM_PROTOCOLS", False);
    request_ = XInternAtom(control_, "_NET_WM_SYNC_REQUEST", False);
    XRecordRange* range = XRecordAllocRange();
    range->core_requests.first = X_SendEvent;
    range->core_requests.last = X_SendEvent;
    XRecordClientSpec clients = XRecordAllClients;
    // With no datum flags set, nothing is put ahead of a recorded request, which the offsets in
    // recorded() count on.
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    // The context is made on one connection and enabled on the other, so the server must have it
    // before data_ names it.
    XSync(control_, False);
    if (!context_ ||
        !XRecordEnableContextAsync(data_, context_, recorded, reinterpret_cast<XPointer>(this)))
        throw std::runtime_error("RECORD would not record SendEvent");
    // Recording starts once the server has the enable.
    XSync(control_, False);
    read();
}

SyncRequestsSent::~SyncRequestsSent() {
    // Disabled first and synced, so that the last records are out before read() takes them; the
    // context and the connections go after that.
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    read();
    XRecordFreeContext(control_, context_);
    XCloseDisplay(control_);
    XCloseDisplay(data_);
}

void SyncRequestsSent::read() {
    // Handles the replies that have arrived and does not wait for more.
    XRecordProcessReplies(data_);
}

void SyncRequestsSent::recorded(XPointer self, XRecordInterceptData* data) {
    auto& sent = *reinterpret_cast<SyncRequestsSent*>(self);
    // SendEvent: its header, the destination, the mask, then the 32-byte event; a client
    // message's five longs start 12 bytes into the event.
    constexpr size_t destination = 4, event = 12, length = event + 32;
    // data_len counts units of 4 bytes, so a whole SendEvent of 44 bytes has 11. The category test
    // passes over the notices that recording has started or ended.
    if (data->category == XRecordFromClient && data->data_len * 4 >= length) {
        const unsigned char* const bytes = data->data;
        std::uint32_t to = 0, type = 0, l[4] = {};
        std::memcpy(&to, bytes + destination, 4);
        std::memcpy(&type, bytes + event + 8, 4);
        std::memcpy(l, bytes + event + 12, sizeof l);
        // The top bit of an event's type marks it as sent, so it is masked off. A client of the
        // other byte order is left out, as its fields would read reversed.
        if ((bytes[event] & 0x7f) == ClientMessage && bytes[event + 1] == 32 &&
            !data->client_swapped && to == sent.window_ && type == sent.protocols_ &&
            l[0] == sent.request_) {
            ++sent.count_;
            sent.last_ = (std::int64_t{l[3]} << 32) | l[2];
        }
    }
    // The callback owns the data it is given and has to free it, whether or not it matched.
    XRecordFreeData(data);
}

} // namespace e2e
