// Windows-1252 <-> Unicode, used only where a text meets a widget. All 256 bytes are mapped
// (the five unassigned ones to the same code points), so the round trip is lossless.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString FromCp1252(std::string_view bytes);
// Characters outside Windows-1252 become '?'.
std::string ToCp1252(const QString& text);

}  // namespace platform
