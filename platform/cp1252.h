// Windows-1252 <-> Unicode, where a text meets a widget or leaves the program as UTF-8. All 256
// bytes are mapped (the five unassigned ones to the same code points), so the round trip is
// lossless.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// The character a byte stands for.
char32_t Cp1252CodePoint(unsigned char byte);
// The byte that stands for a character; '?' for characters outside Windows-1252.
char Cp1252Byte(char32_t codePoint);

QString FromCp1252(std::string_view bytes);
// Characters outside Windows-1252 become '?'.
std::string ToCp1252(const QString& text);

}  // namespace platform
