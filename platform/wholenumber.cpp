// Whole-number reading shared by the knowledge files, the profile and the reply engine.
#include "platform/wholenumber.h"

#include "platform/error.h"

namespace platform {

std::optional<std::int32_t> TryParseWholeNumber(std::string_view text, bool allowLeadingSpaces) {
    std::size_t i = 0;
    if (allowLeadingSpaces) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;  // no digits at all
    }
    // Accumulate in 64 bits and stop as soon as the magnitude leaves the 32-bit range, so a long
    // run of digits can never overflow.
    constexpr std::int64_t kLimitPositive = 2147483647;
    constexpr std::int64_t kLimitNegative = 2147483648;
    const std::int64_t limit = negative ? kLimitNegative : kLimitPositive;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t ParseWholeNumber(std::string_view text, bool allowLeadingSpaces) {
    if (auto value = TryParseWholeNumber(text, allowLeadingSpaces)) {
        return *value;
    }
    throw NotAValidInteger(text);
}

}  // namespace platform
