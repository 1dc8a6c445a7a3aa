// Windows-1252 <-> UTF-8: the conversion both ways, what counts as valid UTF-8, and the sizes and
// cuts measured in UTF-8 bytes.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringDecoder>
#include <optional>
#include <string>

#include "platform/cp1252.h"

namespace {

using platform::Cp1252ToUtf8;
using platform::Utf8ToCp1252;

TEST(Utf8, windows_1252_bytes_become_their_utf8_characters) {
    struct Case {
        const char* name;
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"blank", " ", " "},
        {"ASCII", "hello, world!", "hello, world!"},
        {"NUL and controls stay", std::string("a\0\x01\x7F", 4), std::string("a\0\x01\x7F", 4)},
        {"umlauts",
         "K\xF6ln gr\xFC\xDF"
         "e",
         "K\xC3\xB6ln gr\xC3\xBC\xC3\x9F"
         "e"},
        {"capital umlauts", "\xC4\xD6\xDC", "\xC3\x84\xC3\x96\xC3\x9C"},
        {"euro sign", "5 \x80", "5 \xE2\x82\xAC"},
        {"unassigned 0x81", "\x81", "\xC2\x81"},
        {"unassigned 0x8D", "\x8D", "\xC2\x8D"},
        {"unassigned 0x8F", "\x8F", "\xC2\x8F"},
        {"unassigned 0x90", "\x90", "\xC2\x90"},
        {"unassigned 0x9D", "\x9D", "\xC2\x9D"},
        {"typographic quotes", "\x84hi\x93", "\xE2\x80\x9Ehi\xE2\x80\x9C"},
        {"no-break space", "\xA0", "\xC2\xA0"},
        {"y with diaeresis", "\xFF", "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(platform::Utf8Size(c.cp1252), c.utf8.size());
        EXPECT_EQ(Utf8ToCp1252(c.utf8), std::optional<std::string>(c.cp1252));
    }
}

TEST(Utf8, every_byte_survives_the_way_there_and_back) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Cp1252ToUtf8(all);
    // What we write must be UTF-8 for any other decoder too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(utf8.data(), utf8.size()));
    EXPECT_FALSE(decoder.hasError());
    EXPECT_EQ(decoded, platform::FromCp1252(all));
    EXPECT_EQ(Utf8ToCp1252(utf8), std::optional<std::string>(all));
}

TEST(Utf8, characters_outside_windows_1252_become_question_marks) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"C1 control U+0080, whose byte holds the euro sign", "\xC2\x80", "?"},
        {"Cyrillic between letters", "a\xD0\x96z", "a?z"},
        {"snowman, three bytes", "\xE2\x98\x83", "?"},
        {"U+FFFF", "\xEF\xBF\xBF", "?"},
        {"emoji, four bytes, one question mark", "hi \xF0\x9F\x98\x80!", "hi ?!"},
        {"the last code point U+10FFFF", "\xF4\x8F\xBF\xBF", "?"},
        {"first four-byte code point U+10000", "\xF0\x90\x80\x80", "?"},
        {"umlaut beside emoji", "\xC3\xB6\xF0\x9F\x98\x80", "\xF6?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), std::optional<std::string>(c.cp1252));
    }
}

TEST(Utf8, malformed_sequences_are_not_utf8) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"Windows-1252 umlaut", "K\xF6ln"},
        {"Windows-1252 euro sign", "5 \x80"},
        {"lone continuation byte", "a\x80z"},
        {"lone last continuation byte", "\xBF"},
        {"continuation byte after a complete character", "\xC3\xB6\xB6"},
        {"overlong NUL", std::string("\xC0\x80", 2)},
        {"overlong slash in two bytes", "\xC0\xAF"},
        {"overlong with C1", "\xC1\xBF"},
        {"overlong in three bytes", "\xE0\x80\xAF"},
        {"overlong U+07FF in three bytes", "\xE0\x9F\xBF"},
        {"overlong in four bytes", "\xF0\x80\x80\xAF"},
        {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF"},
        {"first high surrogate", "\xED\xA0\x80"},
        {"last low surrogate", "\xED\xBF\xBF"},
        {"surrogate pair written as two characters", "\xED\xA0\xBD\xED\xB8\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte F5", "\xF5\x80\x80\x80"},
        {"lead byte FF", "\xFF"},
        {"lead byte FE", "\xFE"},
        {"two-byte sequence cut short at the end", "ab\xC3"},
        {"three-byte sequence cut short", "\xE2\x82"},
        {"four-byte sequence cut short", "\xF0\x9F\x98"},
        {"lead byte followed by ASCII",
         "\xC3"
         "A"},
        {"three-byte lead followed by a new lead", "\xE2\xC3\xB6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp1252(c.bytes), std::nullopt);
        // Such a text is taken as the Windows-1252 it most likely is, byte for byte.
        EXPECT_EQ(platform::Utf8OrCp1252ToCp1252(c.bytes), c.bytes);
    }
}

TEST(Utf8, a_text_is_taken_as_utf8_only_when_all_of_it_is) {
    struct Case {
        const char* name;
        std::string text;
        std::string cp1252;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"blank", " ", " "},
        {"ASCII is the same either way", "hello", "hello"},
        {"valid UTF-8 is converted",
         "gr\xC3\xBC\xC3\x9F"
         "e dich",
         "gr\xFC\xDF"
         "e dich"},
        {"Windows-1252 stays",
         "gr\xFC\xDF"
         "e dich",
         "gr\xFC\xDF"
         "e dich"},
        {"one Windows-1252 byte keeps the UTF-8 letters as they came", "\xC3\xB6 and \xF6",
         "\xC3\xB6 and \xF6"},
        {"Windows-1252 that happens to be valid UTF-8 reads as UTF-8", "\xC3\xA4", "\xE4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Utf8OrCp1252ToCp1252(c.text), c.cp1252);
    }
}

// Another decoder as the judge of validity: over every sequence of up to two bytes and the
// three- and four-byte sequences whose second byte decides (overlong forms, surrogates, the
// upper limit), both must agree on what is UTF-8 and on the characters read.
TEST(Utf8, agrees_with_another_decoder_on_what_is_valid) {
    auto check = [](const std::string& bytes) {
        // A byte order mark is a character like any other here, not a signature to drop.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder.decode(QByteArrayView(bytes.data(), bytes.size()));
        const bool valid = !decoder.hasError();
        const auto ours = Utf8ToCp1252(bytes);
        if (ours.has_value() != valid) {
            ADD_FAILURE() << "validity differs for "
                          << QByteArray::fromStdString(bytes).toHex(' ').toStdString();
            return false;
        }
        if (valid && *ours != platform::ToCp1252(text)) {
            ADD_FAILURE() << "characters differ for "
                          << QByteArray::fromStdString(bytes).toHex(' ').toStdString();
            return false;
        }
        return true;
    };
    for (int first = 0; first < 256; ++first) {
        if (!check(std::string(1, static_cast<char>(first))))
            return;
        for (int second = 0; second < 256; ++second) {
            std::string bytes{static_cast<char>(first), static_cast<char>(second)};
            if (!check(bytes))
                return;
            if (first >= 0xE0) {
                bytes.push_back('\x80');
                if (!check(bytes))
                    return;
                bytes.back() = '\xBF';
                if (!check(bytes))
                    return;
            }
            if (first >= 0xF0) {
                bytes.push_back('\x80');
                if (!check(bytes))
                    return;
            }
        }
    }
}

TEST(Utf8, every_character_a_utf8_encoder_writes_is_read_back) {
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            continue;  // surrogates are no characters of their own
        const QByteArray utf8 = QStringView(QChar::fromUcs4(codePoint)).toUtf8();
        const auto read = Utf8ToCp1252(std::string_view(utf8.data(), utf8.size()));
        const std::string expected(1, platform::Cp1252Byte(codePoint));
        if (read != std::optional<std::string>(expected)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(codePoint);
            return;
        }
    }
}

TEST(Utf8, a_cut_counted_in_utf8_bytes_never_splits_a_character) {
    struct Case {
        const char* name;
        std::string cp1252;
        std::size_t maxUtf8Bytes;
        std::size_t fits;
    };
    const Case cases[] = {
        {"empty text", "", 5, 0},
        {"no room", "abc", 0, 0},
        {"ASCII counts one byte each", "abcdef", 4, 4},
        {"all of it fits", "abc", 10, 3},
        {"exactly fits", "K\xF6ln", 5, 4},
        {"the umlaut's second byte would not fit", "K\xF6ln", 2, 1},
        {"the umlaut fits whole", "K\xF6ln", 3, 2},
        {"euro sign takes three", "\x80\x80", 5, 1},
        {"euro sign needs all three", "\x80", 2, 0},
        {"unassigned byte takes two", "\x81x", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Utf8FittingPrefix(c.cp1252, c.maxUtf8Bytes), c.fits);
    }
}

}  // namespace
