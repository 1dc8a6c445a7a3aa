// Whole numbers: an optional sign and decimal digits within 32 bits, nothing else.
#include "platform/wholenumber.h"

#include <gtest/gtest.h>

#include "tests/support/tempfolder.h"

namespace {

struct Case {
    const char* name;
    const char* text;
    bool allowLeadingSpaces;
    std::optional<std::int32_t> expected;
};

TEST(TryParseWholeNumber, reads_a_sign_and_decimal_digits_and_rejects_everything_else) {
    const Case cases[] = {
        {"empty", "", false, std::nullopt},
        {"space", " ", false, std::nullopt},
        {"digits", "42", false, 42},
        {"zero", "0", false, 0},
        {"leading zeros", "007", false, 7},
        {"plus sign", "+5", false, 5},
        {"minus sign", "-5", false, -5},
        {"minus zero", "-0", false, 0},
        {"plus alone", "+", false, std::nullopt},
        {"minus alone", "-", false, std::nullopt},
        {"two signs", "+-5", false, std::nullopt},
        {"sign after digits", "5-", false, std::nullopt},
        {"leading blank", " 5", false, std::nullopt},
        {"trailing blank", "5 ", false, std::nullopt},
        {"blank after sign", "- 5", false, std::nullopt},
        {"tab in front", "\t5", true, std::nullopt},
        {"trailing junk", "12abc", false, std::nullopt},
        {"decimal point", "1.5", false, std::nullopt},
        {"hex with 0x", "0x1A", false, std::nullopt},
        {"hex with dollar", "$1A", false, std::nullopt},
        {"largest", "2147483647", false, 2147483647},
        {"one past the largest", "2147483648", false, std::nullopt},
        {"smallest", "-2147483648", false, INT32_MIN},
        {"one below the smallest", "-2147483649", false, std::nullopt},
        {"far beyond 64 bits", "99999999999999999999999999", false, std::nullopt},
        {"leading zeros before the largest", "0000000000002147483647", false, 2147483647},
        {"leading blanks allowed", "   -12", true, -12},
        {"only blanks though allowed", "   ", true, std::nullopt},
        {"blanks allowed but not behind", " 12 ", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::TryParseWholeNumber(c.text, c.allowLeadingSpaces), c.expected);
    }
}

TEST(ParseWholeNumber, raises_the_conversion_error_with_the_text_as_given) {
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"empty", "", "'' is not a valid integer value"},
        {"word", "abc", "'abc' is not a valid integer value"},
        {"overflow", "2147483648", "'2147483648' is not a valid integer value"},
        {"blank kept in the message", " 7", "' 7' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ERROR_MSG(platform::ParseWholeNumber(c.text), c.message);
    }
    EXPECT_EQ(platform::ParseWholeNumber("-17"), -17);
}

}  // namespace
