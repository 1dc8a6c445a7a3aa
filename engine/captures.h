// Captures: a keyword pattern may end with a fact name in braces, "my*name*is*{name}", and then
// also takes the words the user wrote after the pattern word in front of the braces and keeps
// them as that user's fact. "{age#}" takes one whole number only. The pattern's other words
// still match in any order; the capture alone is positional.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Capture {
    std::string fact;     // letters only, lower-cased
    bool number = false;  // "{fact#}": one whole number
    std::string anchor;   // the pattern word written just before the braces, lower-cased

    friend bool operator==(const Capture&, const Capture&) = default;
};

// A capture takes at most this many words and bytes of the message.
inline constexpr std::size_t kCaptureWords = 3;
inline constexpr std::size_t kCaptureBytes = 40;

struct SplitPattern {
    std::string words;               // the pattern without its capture: what is matched
    std::optional<Capture> capture;  // nothing for a pattern without a capture
};

// Splits a pattern whose last "*"-separated item is "{name}" or "{name#}" with a fact name of
// letters A to Z only, after at least one pattern word. Any other pattern, one with braces
// elsewhere among them, comes back whole and without a capture (its braces never match a word).
SplitPattern SplitCapture(std::string_view pattern);

// True for a fact name: one or more letters A to Z in either case.
bool IsFactName(std::string_view name);

// True for a byte that a fact value may hold: letters (A to Z, a to z and the Windows-1252
// letters), digits, the blank, "-" and "'".
bool IsCaptureByte(char c);

// The capture's value in typed, the message as the user wrote it, or nothing when it is empty.
// It begins after the first word of the message that reads as the anchor (words as matching
// sees them: letter case and apostrophes aside) and ends at a byte that is not IsCaptureByte, at
// a word for which patternWord (given the word lower-cased, without apostrophes) is true, after
// kCaptureWords words, or before the word that would make it longer than kCaptureBytes. Words
// are joined by single blanks and keep their spelling. A capture whose first word is a whole
// number matches only as "{fact#}", which takes that number alone.
std::optional<std::string> TakeCapture(std::string_view typed, const Capture& capture,
                                       const std::function<bool(std::string_view)>& patternWord);

}  // namespace engine
