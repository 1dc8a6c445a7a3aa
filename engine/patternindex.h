// The keyword patterns of all groups in a form prepared for matching: every pattern is
// lower-cased and split into its distinct words once, and every word is given a number, so that
// matching a message costs one look-up per message word and a few array reads per pattern.
// The result is the same as MatchPattern on every pattern, case for case: a pattern matches
// exactly when the normalised message is not empty and each of its words is a word of the
// normalised message (an empty pattern word only matches the empty first word that a leading
// space of the normalised message makes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

inline constexpr int kTableSize = 100;

class PatternIndex {
  public:
    // Appends a pattern to group g (1 to 100).
    void Add(int group, std::string_view pattern);
    void Clear();

    // The group number of every pattern that matches the message, groups in ascending order and
    // patterns in list order, a group once per matching pattern.
    std::vector<int> MatchingGroups(std::string_view message) const;

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct Prepared {
        std::uint32_t firstWord;  // into words_
        std::uint32_t wordCount;
    };

    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> vocabulary_;
    std::vector<std::uint32_t> words_;  // word numbers of all patterns, one run per pattern
    std::vector<std::vector<Prepared>> groups_ = std::vector<std::vector<Prepared>>(kTableSize);
};

}  // namespace engine
