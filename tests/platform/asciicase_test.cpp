// The one ASCII case fold and the comparison built on it: A to Z fold, nothing else does.
#include "platform/asciicase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::LowerAscii;
using platform::SameNameAscii;

// Both tests run tables of texts through the fold and the comparison, and the second then tries
// every single byte. The tables concentrate on the borders: the first and last letters, the signs
// directly beside them, and accented letters of Windows-1252, which must stay distinct although
// their cases often differ by the same 0x20 as ASCII letters.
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
        // The swapped call makes sure the answer does not depend on which side holds the capital
        // or the longer text.
        EXPECT_EQ(SameNameAscii(c.b, c.a), c.same);
    }
}

TEST(LowerAscii, lowers_a_to_z_and_keeps_every_other_byte) {
    struct Case {
        const char* name;
        std::string text, lowered;
    };
    // The text with a zero byte is built with its length, 3; from the bare literal the string
    // would end before the zero and hold only "A".
    const Case cases[] = {
        {"empty", "", ""},
        {"blank", " ", " "},
        {"letters", "Hello WORLD", "hello world"},
        {"first and last letter", "AZaz", "azaz"},
        {"neighbours of the letters", "@[\\]^_`{|}~", "@[\\]^_`{|}~"},
        {"digits and signs", "#Chan-42!", "#chan-42!"},
        {"Windows-1252 capitals stay", "\xC4\xD6\xDC\xC9\x8A\x8C\x8E\x9F",
         "\xC4\xD6\xDC\xC9\x8A\x8C\x8E\x9F"},
        {"zero byte inside", std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LowerAscii(c.text), c.lowered);
    }
    // Byte for byte over the whole range: only the 26 capitals move, each by 0x20.
    int moved = 0;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (LowerAscii(c) != c) {
            ++moved;
            EXPECT_TRUE(byte >= 'A' && byte <= 'Z') << byte;
            // For 'A', 0x41 + 0x20 gives 0x61, which is 'a'.
            EXPECT_EQ(LowerAscii(c), static_cast<char>(byte + 0x20)) << byte;
        }
    }
    // The loop checks only bytes that change, so a fold that changed nothing would pass it; the
    // count rules that out.
    EXPECT_EQ(moved, 26);
}

}  // namespace
