// Repairs of message words that no pattern knows: a stretched word ("hiii", "soooo", "hii") and a
// typo one edit away from exactly one pattern word ("wether" for "weather"). The pattern words are
// indexed as patterns are added, so a repair costs a few hash look-ups per unknown word and never
// a walk through the vocabulary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/wordsketch.h"

namespace engine {

// Words this short are left as they are: one edit turns too many short words into others.
inline constexpr std::size_t kShortestRepairedTypo = 5;

class WordRepair {
  public:
    // The words of a pattern as reply selection reads it (lower-cased, "*" between words).
    void AddPattern(std::string_view pattern);
    void Clear();

    bool Knows(std::string_view word) const;

    // The word with each run of three or more equal letters shortened to one letter ("hiii" ->
    // "hi"; first with every double shortened too, then with the doubles kept, "hellooo" ->
    // "hello") and, failing that, to two ("cooool" -> "cool"): the forms to try, in that order.
    // Empty when the word has no such run.
    static std::vector<std::string> UnstretchedForms(std::string_view word);
    // The word of three or more letters with the double at its end read as one letter ("hii" ->
    // "hi", "yess" -> "yes"); nothing when the word does not end in two equal letters.
    static std::optional<std::string> WithoutEndDouble(std::string_view word);

    // The one pattern word one edit away from word (a letter added, dropped or changed, or two
    // neighbours swapped); nothing when word is known, shorter than kShortestRepairedTypo, holds
    // a digit, or when no such pattern word or more than one exists.
    std::optional<std::string> Corrected(std::string_view word) const;

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };

    void AddWord(std::string_view word);

    std::unordered_set<std::string, Hash, std::equal_to<>> known_;
    WordSketch knownSketch_;
    // Every typo target under itself and under each form with one byte left out; a typo shares
    // one of these keys with its target, which makes the candidates to check.
    std::vector<std::string> targets_;
    std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>> byKey_;
};

}  // namespace engine
