// The plain matcher. It follows the counting rules literally (a pattern word equal to a message
// word is removed from the pattern and counted) because that is the behaviour the knowledge
// files are written against; PatternIndex is checked against it.
#include "engine/matcher.h"

#include "engine/delimitedlist.h"

namespace engine {

bool IsWordByte(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == 0xDF || c == 0xE4 ||
           c == 0xF6 || c == 0xFC;
}

std::string NormaliseMessage(std::string_view message) {
    std::string result;
    result.reserve(message.size());
    for (const char raw : message) {
        if (raw == '\'')
            continue;
        const char c = LowerAscii(raw);
        if (IsWordByte(c)) {
            result.push_back(c);
        } else if (result.empty() || result.back() != ' ') {
            result.push_back(' ');
        }
    }
    if (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

bool MatchPattern(std::string_view pattern, std::string_view message) {
    std::string rest = LowerAscii(pattern);
    const int total = CountItems(rest, '*');
    const std::string words = NormaliseMessage(message);
    if (words.empty())
        return false;

    int found = 0;
    const int wordCount = CountItems(words, ' ');
    for (int w = 1; w <= wordCount; ++w) {
        const std::string word = GetItem(words, w, ' ');
        for (int j = CountItems(rest, '*'); j >= 1; --j) {
            if (GetItem(rest, j, '*') == word) {
                ++found;
                rest = RemoveItem(rest, j, '*');
            }
        }
        if (found == total)
            return true;
    }
    return false;
}

namespace {

// True when the "*"-separated list holds an item equal to word.
bool HasWord(const std::string& pattern, const std::string& word) {
    for (int j = 1; j <= CountItems(pattern, '*'); ++j)
        if (GetItem(pattern, j, '*') == word)
            return true;
    return false;
}

}  // namespace

bool IsMoreSpecific(std::string_view specific, std::string_view general) {
    const std::string more = LowerAscii(specific);
    const std::string less = LowerAscii(general);
    for (int j = 1; j <= CountItems(less, '*'); ++j)
        if (!HasWord(more, GetItem(less, j, '*')))
            return false;
    for (int j = 1; j <= CountItems(more, '*'); ++j)
        if (!HasWord(less, GetItem(more, j, '*')))
            return true;
    return false;
}

}  // namespace engine
