#pragma once

#include <X11/X.h>

struct _XDisplay;
union _XEvent;
struct XAtoms;

// Whether anyone can see the X window, from what the server and the window manager say of it:
// not while it is unmapped, iconified (ICCCM's WM_STATE, EWMH's _NET_WM_STATE_HIDDEN: a window
// manager may keep an iconified window mapped inside a frame it has unmapped) or wholly covered.
// A compositing manager's server says a window is never covered, which is right: the compositor
// may be showing it. The window is to select eventMask.
class XVisibility {
  public:
    static constexpr long eventMask =
        StructureNotifyMask | VisibilityChangeMask | PropertyChangeMask;

    void watch(_XDisplay* connection, unsigned long window, const XAtoms& atoms);
    // One event read on the connection; those of other windows are left alone.
    void take(const _XEvent& event);
    bool visible() const { return mapped && !iconic && !hidden && !covered; }
    // Another client destroyed it.
    bool destroyed() const { return gone; }

  private:
    bool iconicByWmState() const;
    bool hiddenByNetWmState() const;

    _XDisplay* connection = nullptr;
    unsigned long window = 0;
    unsigned long wmState = 0, netWmState = 0, netWmStateHidden = 0; // atoms
    // Seen until told otherwise: no frame is drawn before the window is first mapped anyway.
    bool mapped = true, iconic = false, hidden = false, covered = false, gone = false;
};
