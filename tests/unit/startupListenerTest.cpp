// The listener's reading of startup-notification messages, as the protocol writes them: the
// end-to-end tests judge the program's messages by it.

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "startupListener.h"

namespace {

TEST(StartupListener, ReadsQuotedAndEscapedValues) {
    const struct {
        const char* text;
        bool wellFormed;
        const char* type;
        std::map<std::string, std::string> values;
    } cases[] = {
        {R"(remove: ID="plain")", true, "remove", {{"ID", "plain"}}},
        {R"(remove: ID=unquoted)", true, "remove", {{"ID", "unquoted"}}},
        {R"(new: ID="a b" NAME=c\ d SCREEN=0)",
         true,
         "new",
         {{"ID", "a b"}, {"NAME", "c d"}, {"SCREEN", "0"}}},
        {R"(remove: ID="say \"hi\" \\ there\\")", true, "remove", {{"ID", R"(say "hi" \ there\)"}}},
        {R"(remove: ID="")", true, "remove", {{"ID", ""}}},
        {R"(remove ID="no colon")", false, "", {}},
        {R"(remove: ID="never closed)", false, "remove", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string type;
        std::map<std::string, std::string> values;
        EXPECT_EQ(e2e::StartupListener::parse(c.text, type, values), c.wellFormed);
        // For a malformed message only the result of parse counts. What it leaves in type and
        // values is not compared, so it may stop wherever it meets the error.
        if (c.wellFormed) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(values, c.values);
        }
    }
}

} // namespace
