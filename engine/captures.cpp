// Captures in patterns and taking their values from a message.
#include "engine/captures.h"

#include <algorithm>
#include <vector>

#include "engine/delimitedlist.h"
#include "engine/matcher.h"

namespace engine {

namespace {

// Cuts a pattern at its last star into the words to match and a capture, and later uses that
// capture to take a value from the message as typed. The anchor links the two halves: it is
// lower-cased at the split because AfterAnchor compares it with words it has lowered itself.
// TakeCapture collects the run of words behind the anchor and keeps a leading part of it. No state
// is held between calls.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Windows-1252 letters above ASCII: Š Œ Ž š œ ž Ÿ, and À to ÿ except × and ÷.
bool IsHighLetter(unsigned char c) {
    switch (c) {
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
            return true;
        default:
            return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

bool IsWholeNumber(std::string_view word) {
    // The test for empty is needed because all_of is true for an empty range.
    return !word.empty() && std::all_of(word.begin(), word.end(), IsDigit);
}

bool HasLetterOrDigit(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) {
        return IsAsciiLetter(c) || IsDigit(c) || IsHighLetter(static_cast<unsigned char>(c));
    });
}

// Where the capture begins: just after the first word of typed that reads as anchor, as
// NormaliseMessage reads words (apostrophes dropped, A to Z lowered, other bytes part of no word).
std::optional<std::size_t> AfterAnchor(std::string_view typed, std::string_view anchor) {
    std::string word;
    std::size_t end = 0;
    for (std::size_t i = 0; i <= typed.size(); ++i) {
        // The extra round past the end reads a blank, so that a word closing the message is
        // compared too. With "My Name's Bob" and the anchor "names", end is 9 when the blank after
        // the "s" closes the word, and the capture starts at " Bob".
        const char c = i < typed.size() ? LowerAscii(typed[i]) : ' ';
        if (c == '\'')
            continue;
        if (IsWordByte(c)) {
            word.push_back(c);
            end = i + 1;
            continue;
        }
        if (!word.empty() && word == anchor)
            return end;
        word.clear();
    }
    return std::nullopt;
}

// The blank-separated words of the run of capture bytes at the start of text.
std::vector<std::string_view> CaptureWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // The first byte that is no capture byte ends the whole run, not just a word: "Bob, hello"
    // gives "Bob" alone.
    while (at < text.size() && IsCaptureByte(text[at])) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t begin = at;
        while (at < text.size() && IsCaptureByte(text[at]) && text[at] != ' ')
            ++at;
        words.push_back(text.substr(begin, at - begin));
    }
    return words;
}

}  // namespace

SplitPattern SplitCapture(std::string_view pattern) {
    const std::size_t star = pattern.rfind('*');
    if (star == std::string_view::npos || star == 0)
        return {std::string(pattern), std::nullopt};
    std::string_view last = pattern.substr(star + 1);
    // Three bytes are the least that can hold a name. "{#}" passes here but is refused below, as
    // its name is empty once the "#" is gone.
    if (last.size() < 3 || last.front() != '{' || last.back() != '}')
        return {std::string(pattern), std::nullopt};
    std::string_view name = last.substr(1, last.size() - 2);
    const bool number = !name.empty() && name.back() == '#';
    if (number)
        name.remove_suffix(1);
    const std::string_view words = pattern.substr(0, star);
    if (!IsFactName(name) || words.find_first_of("{}") != std::string_view::npos)
        return {std::string(pattern), std::nullopt};
    // For "my*name*is*{name}" words is "my*name*is", so the anchor is "is"; with a single pattern
    // word the anchor is that word.
    const std::size_t before = words.rfind('*');
    const std::string_view anchor =
        before == std::string_view::npos ? words : words.substr(before + 1);
    return {std::string(words), Capture{LowerAscii(name), number, LowerAscii(anchor)}};
}

bool IsFactName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), IsAsciiLetter);
}

bool IsCaptureByte(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == ' ' || c == '-' || c == '\'' ||
           IsHighLetter(static_cast<unsigned char>(c));
}

std::optional<std::string> TakeCapture(std::string_view typed, const Capture& capture,
                                       const std::function<bool(std::string_view)>& patternWord) {
    // A pattern such as "my**{name}" has an empty item before the braces and so no anchor to start
    // from.
    if (capture.anchor.empty())
        return std::nullopt;
    const std::optional<std::size_t> start = AfterAnchor(typed, capture.anchor);
    if (!start)
        return std::nullopt;
    const std::vector<std::string_view> words = CaptureWords(typed.substr(*start));
    if (words.empty())
        return std::nullopt;
    // The first word alone decides between number and text: "25 years" gives "25" to "{age#}" and
    // nothing to "{age}", while "about 25" gives "{age#}" nothing.
    if (IsWholeNumber(words.front())) {
        if (!capture.number || words.front().size() > kCaptureBytes)
            return std::nullopt;
        return std::string(words.front());
    }
    if (capture.number)
        return std::nullopt;

    std::string value;
    std::size_t taken = 0;
    for (const std::string_view word : words) {
        if (!HasLetterOrDigit(word))
            break;
        const std::string read = NormaliseMessage(word);
        // One typed word may normalise to several, and a single pattern word among them ends the
        // value.
        const std::vector<std::string_view> readWords = Items(read, ' ');
        if (std::any_of(readWords.begin(), readWords.end(),
                        [&](std::string_view w) { return !w.empty() && patternWord(w); }))
            break;
        // Counts the joining blank: "Anna" plus "Maria" is 4 + 1 + 5 = 10. A word that does not
        // fit is left out whole, so a first word over the limit leaves no value.
        const std::size_t length = value.size() + (value.empty() ? 0 : 1) + word.size();
        if (length > kCaptureBytes)
            break;
        if (!value.empty())
            value.push_back(' ');
        value.append(word);
        if (++taken == kCaptureWords)
            break;
    }
    if (value.empty())
        return std::nullopt;
    return value;
}

}  // namespace engine
