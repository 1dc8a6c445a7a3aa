// Windows-1252 <-> UTF-8 for texts that leave or enter the program as UTF-8 (the IRC wire, a
// terminal), through the one Windows-1252 table of platform/cp1252.h. Plain bytes in and out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Windows-1252 bytes as UTF-8. Lossless: every byte has a character of its own.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Valid UTF-8 as Windows-1252 bytes, characters outside Windows-1252 as '?'. Nothing when the
// text is not valid UTF-8: a stray or missing continuation byte, an overlong form, a surrogate
// or a code point above U+10FFFF.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// A text from a source that usually speaks UTF-8 but may still speak Windows-1252: taken as
// UTF-8 when it is valid UTF-8, else as Windows-1252 bytes as they are. Older clients send
// Windows-1252, and its letters almost never form valid UTF-8 by chance.
std::string Utf8OrCp1252ToCp1252(std::string_view text);

// The number of UTF-8 bytes that a Windows-1252 byte, or a whole text, becomes.
std::size_t Utf8Size(unsigned char cp1252Byte);
std::size_t Utf8Size(std::string_view cp1252);

// The longest beginning of a Windows-1252 text whose UTF-8 form has at most maxUtf8Bytes bytes,
// as its length in Windows-1252 bytes. A cut there never splits a UTF-8 sequence.
std::size_t Utf8FittingPrefix(std::string_view cp1252, std::size_t maxUtf8Bytes);

}  // namespace platform
