// Reading whole numbers from texts of the knowledge files, the profile and the reply engine:
// an optional sign and decimal digits, nothing else, within 32 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The value, or nothing when the text is not a whole number in the 32-bit range.
// With allowLeadingSpaces, blanks in front of the sign are skipped (the reply engine's reading).
std::optional<std::int32_t> TryParseWholeNumber(std::string_view text,
                                                bool allowLeadingSpaces = false);

// The value; raises NotAValidInteger(text) when the text is not a whole number.
std::int32_t ParseWholeNumber(std::string_view text, bool allowLeadingSpaces = false);

}  // namespace platform
