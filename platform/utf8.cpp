// Windows-1252 <-> UTF-8. The decoder accepts exactly the well-formed sequences of UTF-8 (the
// shortest form of each code point, no surrogates, nothing above U+10FFFF), so that a
// Windows-1252 text is never taken for UTF-8 through a sequence that no encoder writes.
#include "platform/utf8.h"

#include "platform/cp1252.h"

namespace platform {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the sequence that starts at text[at] into codePoint and moves at past it; false when
// no well-formed sequence starts there.
bool DecodeOne(std::string_view text, std::size_t& at, char32_t& codePoint) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(at);
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return true;
    }
    std::size_t length = 0;
    // The range the second byte must fall in: narrower than 80..BF where the lead alone would
    // allow an overlong form, a surrogate or a code point above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // below: overlong
        if (lead == 0xED)
            high = 0x9F;  // above: the surrogates D800..DFFF
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;  // below: overlong
        if (lead == 0xF4)
            high = 0x8F;  // above: beyond U+10FFFF
    } else {
        return false;  // a continuation byte without a lead, C0/C1 (overlong ASCII), F5..FF
    }
    if (text.size() - at < length)
        return false;
    const unsigned char second = byteAt(at + 1);
    if (second < low || second > high)
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byteAt(at + i);
        if (!IsContinuation(next))
            return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    at += length;
    return true;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    // Windows-1252 characters all lie in the basic plane: at most three bytes.
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char byte : cp1252)
        AppendUtf8(out, Cp1252CodePoint(static_cast<unsigned char>(byte)));
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t codePoint = 0;
        if (!DecodeOne(utf8, at, codePoint))
            return std::nullopt;
        out.push_back(Cp1252Byte(codePoint));
    }
    return out;
}

std::string Utf8OrCp1252ToCp1252(std::string_view text) {
    std::optional<std::string> decoded = Utf8ToCp1252(text);
    return decoded ? std::move(*decoded) : std::string(text);
}

std::size_t Utf8Size(unsigned char cp1252Byte) {
    const char32_t codePoint = Cp1252CodePoint(cp1252Byte);
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
}

std::size_t Utf8Size(std::string_view cp1252) {
    std::size_t size = 0;
    for (char byte : cp1252)
        size += Utf8Size(static_cast<unsigned char>(byte));
    return size;
}

std::size_t Utf8FittingPrefix(std::string_view cp1252, std::size_t maxUtf8Bytes) {
    std::size_t used = 0;
    std::size_t length = 0;
    for (char byte : cp1252) {
        used += Utf8Size(static_cast<unsigned char>(byte));
        if (used > maxUtf8Bytes)
            break;
        ++length;
    }
    return length;
}

}  // namespace platform
