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

#include "engine/knowledgerules.h"

namespace engine {

// One pattern of the knowledge base: its group (1 to 1000) and its place in that group's list,
// counted from 0.
struct PatternRef {
    int group = 0;
    int index = 0;

    friend bool operator==(const PatternRef&, const PatternRef&) = default;
};

// Which of the patterns that match a message add a candidate.
enum class PatternRule {
    // Every matching pattern adds its group.
    EveryMatch,
    // A matching pattern is shadowed, and adds nothing, when a matching pattern of another group
    // holds all of its words and at least one more: "how old are you" is a question about age,
    // not about well-being, although it holds the words of how*are*you. Patterns of one group
    // never shadow each other, and equal word sets shadow nothing.
    SpecificPatternsWin,
};

struct PatternMatches {
    std::vector<PatternRef> candidates;  // groups in ascending order, patterns in list order
    std::vector<PatternRef> shadowed;    // the same order; empty under EveryMatch

    // The group of every candidate, in order: a group once per pattern that adds it.
    std::vector<int> Groups() const;
    // Puts the shadowed patterns back among the candidates, each in its place: the matches as
    // EveryMatch finds them.
    void KeepShadowed();
};

class PatternIndex {
  public:
    // Appends a pattern to group g (1 to 1000). A pattern that captures (see captures.h) is more
    // specific than one of the same words without a capture.
    void Add(int group, std::string_view pattern, bool captures = false);
    void Clear();

    PatternMatches Match(std::string_view message, PatternRule rule) const;
    // The same for a message already normalised (NormaliseMessage), such as a message's reading.
    // accept, when given, has the last word on each pattern whose words all match (a capture
    // that finds nothing to take): a pattern it refuses has not matched, and shadows nothing.
    PatternMatches MatchNormalised(
        std::string_view normalised, PatternRule rule,
        const std::function<bool(const PatternRef&)>& accept = nullptr) const;
    // True when word (lower-case) is a word of some pattern.
    bool HasWord(std::string_view word) const { return vocabulary_.contains(word); }

    // The group number of every pattern that matches the message, groups in ascending order and
    // patterns in list order, a group once per matching pattern.
    std::vector<int> MatchingGroups(std::string_view message,
                                    PatternRule rule = PatternRule::EveryMatch) const {
        return Match(message, rule).Groups();
    }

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
        bool captures;
    };
    struct Matched {
        PatternRef ref;
        const Prepared* pattern;
    };

    bool HoldsMore(const Prepared& specific, const Prepared& general) const;

    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> vocabulary_;
    // Word numbers of all patterns, one ascending run of distinct numbers per pattern.
    std::vector<std::uint32_t> words_;
    std::vector<std::vector<Prepared>> groups_ = std::vector<std::vector<Prepared>>(kTableSize);
};

}  // namespace engine
