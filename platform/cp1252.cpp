// Windows-1252 <-> Unicode. Only the block 0x80..0x9F differs from Latin-1; the five bytes that
// Windows-1252 leaves unassigned keep their Latin-1 code points so that no byte is ever lost.
#include "platform/cp1252.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

constexpr std::array<char16_t, 32> kHighBlock{{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
}};

}  // namespace

char32_t Cp1252CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighBlock[byte - 0x80];
    }
    return byte;
}

char Cp1252Byte(char32_t codePoint) {
    // Code points that stand for themselves: ASCII, Latin-1 above 0x9F, and the five unassigned
    // bytes of the high block (the table maps them to themselves).
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    for (std::size_t i = 0; i < kHighBlock.size(); ++i) {
        if (kHighBlock[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

QString FromCp1252(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char byte : bytes) {
        text.append(
            QChar(static_cast<char16_t>(Cp1252CodePoint(static_cast<unsigned char>(byte)))));
    }
    return text;
}

std::string ToCp1252(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // Walk by code point so that a character outside the basic plane becomes one '?', not two.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            bytes.push_back('?');
            continue;
        }
        bytes.push_back(Cp1252Byte(c.unicode()));
    }
    return bytes;
}

}  // namespace platform
