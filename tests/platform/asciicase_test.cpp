// The ASCII comparison of INI names and protocol words: A to Z fold, nothing else does.
#include "platform/asciicase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::SameNameAscii;

TEST(SameNameAscii, only_the_letters_a_to_z_compare_without_regard_to_case) {
    struct Case {
        const char* name;
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"empty", "", "", true},
        {"blank", " ", " ", true},
        {"empty against blank", "", " ", false},
        {"same letters", "Misc", "Misc", true},
        {"other case", "NickName", "nICKnAME", true},
        {"first and last letter", "az", "AZ", true},
        {"other length", "CAP", "CAPS", false},
        {"other letter", "LS", "LT", false},
        // Bytes next to the letters differ by the same 0x20 but are no letters.
        {"at sign and grave accent", "@", "`", false},
        {"bracket and brace", "[", "{", false},
        {"backslash and bar", "\\", "|", false},
        {"closing bracket and brace", "]", "}", false},
        {"caret and tilde", "^", "~", false},
        {"accented capital and small", "\xC9", "\xE9", false},
        {"S caron capital and small", "\x8A", "\x9A", false},
        {"Y diaeresis small and capital", "\xFF", "\x9F", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameNameAscii(c.a, c.b), c.same);
        EXPECT_EQ(SameNameAscii(c.b, c.a), c.same);
    }
}

}  // namespace
