#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The freedesktop startup-notification protocol's side of a program that a launcher started:
// the message that tells the launcher its program is up, and the pieces X carries it in. Plain
// code, without Xlib, which the unit tests drive.

// Whether a launcher's DESKTOP_STARTUP_ID can be handed back: not empty, and UTF-8, as the
// protocol's messages and the window's UTF8_STRING property must be.
bool ofStartupIdUsable(std::string_view id);

// `remove: ID="…"`, the value quoted, with its quotes and backslashes escaped by a backslash.
std::string ofStartupRemoveMessage(std::string_view id);

// The message and the nul that ends it, in the 20 bytes of format-8 client messages: the first
// for _NET_STARTUP_INFO_BEGIN, the rest for _NET_STARTUP_INFO; the last padded with nuls.
using ofStartupPiece = std::array<char, 20>;
std::vector<ofStartupPiece> ofStartupPieces(std::string_view message);
