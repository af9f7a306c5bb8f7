#pragma once

#include <cstdint>

// The toolkit's key code for an X keysym (xkbcommon's are the same numbers), as freeglut gives
// it on X: the key's character where it has one in Latin-1 (with the modifiers in effect, Ctrl
// included, so Ctrl+A is 1), else freeglut's special number after OF_KEY_SPECIAL; 0 for a key
// freeglut gives no code. Both Linux windows' keys come through this one table.
int linuxKeyOfKeysym(uint32_t keysym, uint32_t character);
