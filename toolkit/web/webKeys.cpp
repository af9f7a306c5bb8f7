#include "webKeys.h"

#include <cstring>

#include "glutKeys.h"
#include "input.h"

namespace {

struct Named {
    const char* name;
    int code;
};

// By KeyboardEvent.code where the side of the key matters, by key otherwise.
constexpr Named byCode[] = {
    {"ShiftLeft", OF_KEY_SPECIAL + glutShiftL},
    {"ShiftRight", OF_KEY_SPECIAL + glutShiftR},
    {"ControlLeft", OF_KEY_SPECIAL + glutCtrlL},
    {"ControlRight", OF_KEY_SPECIAL + glutCtrlR},
    {"AltLeft", OF_KEY_SPECIAL + glutAltL},
    {"AltRight", OF_KEY_SPECIAL + glutAltR},
    // The keypad's Delete, with Num Lock off, has no character on Linux; the other one has DEL.
    {"NumpadDecimal", OF_KEY_SPECIAL + glutDelete},
};
constexpr Named byKey[] = {
    {"ArrowLeft", OF_KEY_SPECIAL + glutLeft},
    {"ArrowUp", OF_KEY_SPECIAL + glutUp},
    {"ArrowRight", OF_KEY_SPECIAL + glutRight},
    {"ArrowDown", OF_KEY_SPECIAL + glutDown},
    {"PageUp", OF_KEY_SPECIAL + glutPageUp},
    {"PageDown", OF_KEY_SPECIAL + glutPageDown},
    {"Home", OF_KEY_SPECIAL + glutHome},
    {"End", OF_KEY_SPECIAL + glutEnd},
    {"Insert", OF_KEY_SPECIAL + glutInsert},
    {"NumLock", OF_KEY_SPECIAL + glutNumLock},
    {"Clear", OF_KEY_SPECIAL + glutBegin}, // keypad 5 with Num Lock off
    {"Delete", 127},
    {"Backspace", 8},
    {"Tab", 9},
    {"Enter", 13},
    {"Escape", OF_KEY_ESC},
    // Firefox's AltGr on some layouts.
    {"AltGraph", OF_KEY_SPECIAL + glutAltR},
};

int lookUp(const Named* table, size_t size, const char* name) {
    for (size_t i = 0; i < size; ++i)
        if (std::strcmp(table[i].name, name) == 0)
            return table[i].code;
    return 0;
}

// The single Latin-1 character that a UTF-8 string is, or 0.
int latin1(const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    if (s[0] >= 0x20 && s[0] < 0x80 && s[1] == 0)
        return s[0];
    if ((s[0] == 0xC2 || s[0] == 0xC3) && (s[1] & 0xC0) == 0x80 && s[2] == 0)
        return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    return 0;
}

} // namespace

int webKeyFor(const char* key, const char* code, bool ctrl) {
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        const int n = key[2] == 0 ? key[1] - '0'
                      : key[1] == '1' && key[2] >= '0' && key[2] <= '2' && key[3] == 0
                          ? 10 + key[2] - '0'
                          : 0;
        if (n > 0)
            return OF_KEY_SPECIAL + glutF1 + n - 1;
    }
    if (std::strcmp(key, "Delete") == 0 || std::strcmp(key, "Shift") == 0 ||
        std::strcmp(key, "Control") == 0 || std::strcmp(key, "Alt") == 0)
        if (const int found = lookUp(byCode, sizeof byCode / sizeof byCode[0], code))
            return found;
    if (const int found = lookUp(byKey, sizeof byKey / sizeof byKey[0], key))
        return found;
    const int character = latin1(key);
    // X makes Ctrl with a letter, or with one of @[\]^_, the control character below it.
    if (ctrl && character >= '@' && character < 0x80 && character != 0x7F)
        return character & 0x1F;
    return character;
}

int webButtonFor(int domButton) {
    switch (domButton) {
    case 0:
        return 0; // left
    case 1:
        return 1; // middle
    case 2:
        return 2; // right
    // Linux's back and forward buttons are X's 8 and 9, which freeglut numbers 7 and 8.
    case 3:
        return 7;
    case 4:
        return 8;
    default:
        return -1;
    }
}

int WebWheel::button(double delta, int mode, bool horizontal) {
    if (delta == 0)
        return 0;
    if ((delta > 0) != (rest > 0))
        rest = 0;
    // Half a notch in each unit, so that any browser's notch makes one.
    const double notch = mode == lines ? 1.5 : mode == pages ? 0.5 : 50;
    rest += delta;
    if (rest > -notch && rest < notch)
        return 0;
    const bool positive = rest > 0;
    rest = 0;
    // A positive delta is the wheel turned toward the user, or tilted right.
    if (horizontal)
        return positive ? OF_MOUSE_WHEEL_RIGHT : OF_MOUSE_WHEEL_LEFT;
    return positive ? OF_MOUSE_WHEEL_DOWN : OF_MOUSE_WHEEL_UP;
}
