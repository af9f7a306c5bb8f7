/*
 * Checks, without an X server, how ofXErrorIsOthers sorts an X error from its code, the resource
 * id it names and what is known of the connection's own ids. A table pairs these with the expected
 * answer, which is true only for window and drawable errors about a resource this connection did
 * not make.
 */
#include <gtest/gtest.h>

#include <X11/X.h>

#include "x11/xErrors.h"

namespace {

TEST(XErrors, OnlyAnErrorAboutAnotherClientsResourceIsNoFault) {
    // A connection whose ids start at 0x0240'0000, as the server hands out to a client, that
    // has made its window and 0x20 ids in setup.
    const ofXOwnResources own{0x2400000, 0x1fffff, 0x2400002, 0x2400020};
    // The same id range before anything is recorded as made. 0x240020b lies in that range but
    // above 0x2400020, the last id made, so it counts as another's with either record.
    const ofXOwnResources inSetup{0x2400000, 0x1fffff, 0, 0};
    const struct {
        const char* what;
        int code;
        // None is 0 and so outside our range, yet it must not pass for another client's resource.
        unsigned long resource;
        const ofXOwnResources& own;
        bool others;
    } cases[] = {
        {"a live client's window", BadWindow, 0x0a00003, own, true},
        {"a drawable of another client", BadDrawable, 0x0600001, own, true},
        {"the root window, the server's", BadWindow, 0x0000529, own, true},
        {"a dead client's window in the range we were given", BadWindow, 0x240020b, own, true},
        {"the same while setup makes the window", BadWindow, 0x240020b, inSetup, true},
        {"our own window, destroyed by another client", BadWindow, 0x2400002, own, false},
        {"a pixmap we made in setup", BadPixmap, 0x2400010, own, false},
        {"no window at all", BadWindow, None, own, false},
        {"no window at all, in setup", BadWindow, None, inSetup, false},
        {"a bad value, whatever it reads", BadValue, 0x0a00003, own, false},
        {"an atom", BadAtom, 0x0a00003, own, false},
        {"an id we chose badly", BadIDChoice, 0x0a00003, own, false},
        {"an extension's error", 170, 0x0a00003, own, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ofXErrorIsOthers(c.code, c.resource, c.own), c.others) << c.what;
}

} // namespace
