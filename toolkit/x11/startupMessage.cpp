/*
 * Checks that a startup id is well-formed UTF-8, quotes it into a remove message and cuts such a
 * message into fixed-size, nul-padded pieces.
 */
#include "startupMessage.h"

#include <algorithm>
#include <cstdint>

bool ofStartupIdUsable(std::string_view id) {
    if (id.empty())
        return false;
    for (size_t at = 0; at < id.size();) {
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(id[i]); };
        const uint8_t lead = byte(at);
        size_t length = 1;
        uint32_t code = lead;
        // Leads 0xc0 and 0xc1 are left out, as they could only encode values below 0x80, which
        // take one byte.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            code = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            code = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            code = lead & 0x07u;
        } else if (lead >= 0x80) {
            return false; // a continuation byte, or a lead that only overlong forms have
        }
        // Comes before the continuation bytes are read, so a sequence cut short never reads past
        // the end.
        if (at + length > id.size())
            return false;
        for (size_t i = at + 1; i < at + length; ++i) {
            if ((byte(i) & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
            code = code << 6 | (byte(i) & 0x3fu);
        }
        // Overlong three and four byte forms, surrogates, and past U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
            (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
            return false;
        at += length;
    }
    return true;
}

std::string ofStartupRemoveMessage(std::string_view id) {
    std::string message = "remove: ID=\"";
    for (const char c : id) {
        // Without the backslash a quote in the id would end the value early: a"b is sent as a\"b.
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += '"';
    return message;
}

std::vector<ofStartupPiece> ofStartupPieces(std::string_view message) {
    std::vector<ofStartupPiece> pieces;
    // Up to and with the nul.
    for (size_t at = 0; at <= message.size(); at += sizeof(ofStartupPiece)) {
        // Zeroed first, which supplies the nul and the padding; a message that exactly fills its
        // pieces gets one more, all zeros.
        ofStartupPiece piece{};
        const size_t length = std::min(sizeof piece, message.size() - at);
        std::copy_n(message.data() + at, length, piece.data());
        pieces.push_back(piece);
    }
    return pieces;
}
