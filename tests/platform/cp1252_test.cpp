// Windows-1252 <-> Unicode: every byte survives the round trip, the high block maps to the
// characters Windows-1252 gives it.
#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace {

// The conversion is tried in both directions: first with all 256 bytes in one string, then with
// single known pairs, and last with characters that have no byte and must each come out as one
// question mark. The first test shows that nothing is lost, but a consistent mix-up of characters
// would pass it, which is why the second one pins the pairs.
TEST(Cp1252, every_byte_survives_the_round_trip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const QString text = platform::FromCp1252(all);
    // The loop below indexes all 256 places, so a shorter text has to stop the test here.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(platform::ToCp1252(text), all);
    // No two bytes share a character, or the round trip could not be lossless.
    for (int b = 0; b < 256; ++b) {
        // indexOf gives the first place of a character. If bytes 0x41 and 0x81 shared one, the
        // search for the second would give 65 instead of 129.
        EXPECT_EQ(text.indexOf(text[b]), b) << "byte " << b;
    }
}

TEST(Cp1252, known_bytes_map_to_their_characters) {
    const struct {
        const char* name;
        unsigned char byte;
        char16_t character;
    } cases[] = {
        {"ASCII letter", 'A', u'A'},         {"NUL", 0x00, 0x0000},
        {"euro sign", 0x80, 0x20AC},         {"unassigned 0x81", 0x81, 0x0081},
        {"low double quote", 0x84, 0x201E},  {"unassigned 0x8D", 0x8D, 0x008D},
        {"unassigned 0x8F", 0x8F, 0x008F},   {"unassigned 0x90", 0x90, 0x0090},
        {"left double quote", 0x93, 0x201C}, {"em dash", 0x97, 0x2014},
        {"trade mark", 0x99, 0x2122},        {"unassigned 0x9D", 0x9D, 0x009D},
        {"Y with diaeresis", 0x9F, 0x0178},  {"no-break space", 0xA0, 0x00A0},
        {"a umlaut", 0xE4, u'\u00e4'},       {"sharp s", 0xDF, u'\u00df'},
        {"y with diaeresis", 0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built with a count, the string has length 1 even for the NUL byte.
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(platform::FromCp1252(byte), QString(QChar(c.character)));
        EXPECT_EQ(platform::ToCp1252(QString(QChar(c.character))), byte);
    }
}

TEST(Cp1252, characters_outside_the_code_page_become_question_marks) {
    // The Cyrillic literal is split because a hex escape takes in every hex digit that follows,
    // and the "b" would become part of it. The emoji fills two UTF-16 units yet gives a single
    // question mark.
    const struct {
        const char* name;
        QString text;
        std::string expected;
    } cases[] = {
        {"empty", QString(), ""},
        {"C1 control that Windows-1252 assigns elsewhere", QString(QChar(0x0080)), "?"},
        {"Cyrillic",
         QString::fromUtf8("a\xd0\x96"
                           "b"),
         "a?b"},
        {"emoji outside the basic plane is one character", QString::fromUtf8("\xf0\x9f\x98\x80"),
         "?"},
        {"lone surrogate", QString(QChar(0xD800)), "?"},
        {"mixed", QString::fromUtf8("\xe2\x82\xac 5 \xe2\x88\x9e"), "\x80 5 ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::ToCp1252(c.text), c.expected);
    }
}

}  // namespace
