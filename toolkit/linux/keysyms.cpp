/*
 * Resolves a key in three steps, the first that fits winning: its character, then an offset
 * computed for the function keys, then a table that folds the keypad's navigation keys onto the
 * main ones.
 */
#include "keysyms.h"

#include "glutKeys.h"
#include "input.h"

namespace {

int special(int glutKey) {
    return OF_KEY_SPECIAL + glutKey;
}

constexpr uint32_t xkF1 = 0xffbe, xkF12 = 0xffc9;
constexpr uint32_t xkHome = 0xff50, xkLeft = 0xff51, xkUp = 0xff52, xkRight = 0xff53;
constexpr uint32_t xkDown = 0xff54, xkPrior = 0xff55, xkNext = 0xff56, xkEnd = 0xff57;
constexpr uint32_t xkBegin = 0xff58, xkInsert = 0xff63, xkNumLock = 0xff7f;
constexpr uint32_t xkKpHome = 0xff95, xkKpLeft = 0xff96, xkKpUp = 0xff97, xkKpRight = 0xff98;
constexpr uint32_t xkKpDown = 0xff99, xkKpPrior = 0xff9a, xkKpNext = 0xff9b, xkKpEnd = 0xff9c;
constexpr uint32_t xkKpBegin = 0xff9d, xkKpInsert = 0xff9e, xkKpDelete = 0xff9f;
constexpr uint32_t xkDelete = 0xffff;
constexpr uint32_t xkShiftL = 0xffe1, xkShiftR = 0xffe2, xkControlL = 0xffe3;
constexpr uint32_t xkControlR = 0xffe4, xkAltL = 0xffe9, xkAltR = 0xffea;

} // namespace

int linuxKeyOfKeysym(uint32_t keysym, uint32_t character) {
    // A character of 0 counts as none, and one of 256 or more would run into the special codes, so
    // both fall through to the keysym. Because this comes first, a keypad key that yields a digit
    // gives that digit, not a navigation code.
    if (character > 0 && character < 256)
        return static_cast<int>(character);
    // Both numberings are consecutive here: F5 is 0xffc2, 4 past xkF1, so it becomes special
    // number 5 and code 261.
    if (keysym >= xkF1 && keysym <= xkF12)
        return special(glutF1 + static_cast<int>(keysym - xkF1));
    // These keys need a table because the two orders differ: the keysyms run Home, Left, Up,
    // Right, Down, while the special numbers start at Left and put Home after the page keys.
    switch (keysym) {
    case xkLeft:
    case xkKpLeft:
        return special(glutLeft);
    case xkUp:
    case xkKpUp:
        return special(glutUp);
    case xkRight:
    case xkKpRight:
        return special(glutRight);
    case xkDown:
    case xkKpDown:
        return special(glutDown);
    case xkPrior:
    case xkKpPrior:
        return special(glutPageUp);
    case xkNext:
    case xkKpNext:
        return special(glutPageDown);
    case xkHome:
    case xkKpHome:
        return special(glutHome);
    case xkEnd:
    case xkKpEnd:
        return special(glutEnd);
    case xkInsert:
    case xkKpInsert:
        return special(glutInsert);
    case xkNumLock:
        return special(glutNumLock);
    case xkBegin:
    case xkKpBegin:
        return special(glutBegin);
    // The Delete key has a character, DEL, so only the keypad's comes here.
    case xkDelete:
    case xkKpDelete:
        return special(glutDelete);
    case xkShiftL:
        return special(glutShiftL);
    case xkShiftR:
        return special(glutShiftR);
    case xkControlL:
        return special(glutCtrlL);
    case xkControlR:
        return special(glutCtrlR);
    case xkAltL:
        return special(glutAltL);
    case xkAltR:
        return special(glutAltR);
    // 0 cannot be mistaken for a key: characters returned above start at 1 and special codes at
    // 257.
    default:
        return 0;
    }
}
