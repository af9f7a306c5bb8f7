// The startup-notification message a launcher is told with, the pieces X carries it in, and the
// IDs and tokens a launcher hands over in the environment.

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "linux/launchToken.h"
#include "x11/startupMessage.h"

namespace {

// A count of zero or less gives an empty string.
std::string times(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

// Each quote and each backslash gets a backslash of its own, so the id \" becomes \\\" and can be
// read back without doubt. Other bytes, spaces and invalid UTF-8 included, pass unchanged. The
// last case repeats a four-byte text 75 times, 300 bytes, which escaping makes 450 before the key
// and the outer quotes are added.
TEST(StartupMessage, QuotesTheIdAndEscapesItsQuotesAndBackslashes) {
    const struct {
        const char* name;
        std::string id;
        std::string message;
    } cases[] = {
        {"plain", "springchain-test_TIME1234", R"(remove: ID="springchain-test_TIME1234")"},
        {"spaces", "two words here", R"(remove: ID="two words here")"},
        {"quotes", R"(say "hi")", R"(remove: ID="say \"hi\"")"},
        {"backslashes", R"(a\b\)", R"(remove: ID="a\\b\\")"},
        {"a quote after a backslash", R"(\")", R"(remove: ID="\\\"")"},
        {"empty", "", R"(remove: ID="")"},
        {"not UTF-8, sent as it is", "\xff\xfe id", "remove: ID=\"\xff\xfe id\""},
        {"300 bytes", times(R"(x "\)", 75), "remove: ID=\"" + times(R"(x \"\\)", 75) + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ofStartupRemoveMessage(c.id), c.message);
    }
}

// The receiver joins the pieces up to the first nul: every byte of the message arrives, then
// the nul, and nothing but nuls after it.
TEST(StartupMessage, ComesInPiecesOf20BytesEndedByANul) {
    // These lengths lie on both sides of a piece boundary. A message of 20 bytes fills its first
    // piece and needs a second for the nul, hence length / 20 + 1; 333 bytes take 17 pieces, or
    // 340 bytes, of which the last 7 are nuls.
    for (const size_t length : {0, 1, 19, 20, 21, 39, 40, 333}) {
        SCOPED_TRACE(length);
        std::string message;
        // The cycle of 26 letters does not fit a 20-byte piece, so neighbouring pieces differ and
        // swapping them would show.
        for (size_t i = 0; i < length; ++i)
            message += static_cast<char>('a' + i % 26);
        const auto pieces = ofStartupPieces(message);
        EXPECT_EQ(pieces.size(), length / 20 + 1);
        std::string joined;
        // Appended by size, not as a C string, so that the nuls are kept for the check below.
        for (const ofStartupPiece& piece : pieces)
            joined.append(piece.data(), piece.size());
        EXPECT_EQ(joined.substr(0, length), message);
        EXPECT_EQ(joined.substr(length), std::string(joined.size() - length, '\0'));
    }
}

// The overlong cases both spell U+002F in more bytes than it needs. The surrogate would be U+D800,
// and the last case U+110000, one past the end of Unicode.
TEST(StartupMessage, AnIdIsHandedBackOnlyIfItIsUtf8AndNotEmpty) {
    const struct {
        const char* name;
        const char* id;
        bool usable;
    } cases[] = {
        {"ASCII", "springchain-test_TIME1234", true},
        {"two-byte", "caf\xc3\xa9", true},
        {"four-byte", "\xf0\x9f\x98\x80", true},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"empty", "", false},
        {"a lone continuation byte", "a\x80", false},
        {"a byte no UTF-8 has", "\xff", false},
        {"cut short", "caf\xc3", false},
        {"overlong, two bytes", "\xc0\xaf", false},
        {"overlong, three bytes", "\xe0\x80\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ofStartupIdUsable(c.id), c.usable);
    }
}

// Nothing the program starts once the token is handed back inherits it.
TEST(LaunchToken, IsReadAsTheWindowOpensAndRemovedOnceDone) {
    setenv("SPRINGCHAIN_TEST_TOKEN", "token-1", 1);
    LinuxLaunchToken token("SPRINGCHAIN_TEST_TOKEN");
    EXPECT_TRUE(token.given());
    EXPECT_EQ(token.value(), "token-1");
    token.done();
    EXPECT_FALSE(token.given());
    EXPECT_EQ(token.value(), "");
    EXPECT_EQ(std::getenv("SPRINGCHAIN_TEST_TOKEN"), nullptr);

    setenv("SPRINGCHAIN_TEST_TOKEN", "", 1);
    EXPECT_TRUE(LinuxLaunchToken("SPRINGCHAIN_TEST_TOKEN").given()) << "given, though empty";
    unsetenv("SPRINGCHAIN_TEST_TOKEN");
    LinuxLaunchToken none("SPRINGCHAIN_TEST_TOKEN");
    EXPECT_FALSE(none.given());
    // With no variable set, done() must still return normally.
    none.done();
}

} // namespace
