// Short forms that chat users type and the words they stand for ("u" for "you", "how r u" for
// "how are you"), read from "Substitutions.PM2" and applied to a normalised message before its
// patterns are matched. The file, in Windows-1252 like the knowledge files, holds one rule a
// line:
//   short form " = " replacement
// each side one to three words; a line without " = " is a comment. Both sides are normalised as
// messages are, so "How R U" and "how r u" are the same short form.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/wordsketch.h"
#include "platform/filecalls.h"

namespace engine {

struct SubstitutionLine {
    std::string_view shortForm;    // before the first " = ", verbatim
    std::string_view replacement;  // after it, verbatim
};

// Nothing for a line without " = ", which is a comment.
std::optional<SubstitutionLine> SplitSubstitutionLine(std::string_view line);

class Substitutions {
  public:
    struct Rule {
        std::string shortForm;    // normalised words
        std::string replacement;  // normalised words
        std::size_t words = 0;    // in the short form
    };

    // Adds a rule, both sides normalised. A rule whose side has no word, or whose short form an
    // earlier rule has already, is left out: false then.
    bool Add(std::string_view shortForm, std::string_view replacement);
    void Clear();

    bool Empty() const { return rules_.empty(); }
    const std::vector<Rule>& Rules() const { return rules_; }
    // True when word is a word of either side of any rule.
    bool Mentions(std::string_view word) const;
    // The number (into Rules) of the rule with the longest short form that is words[at],
    // words[at + 1], ...; nothing when no short form begins there.
    std::optional<std::size_t> LongestAt(const std::vector<std::string_view>& words,
                                         std::size_t at) const;

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    using WordSet = std::unordered_set<std::string, Hash, std::equal_to<>>;

    std::vector<Rule> rules_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> byShortForm_;
    WordSet firstWords_;  // a message word no short form begins with costs one look-up
    WordSketch firstWordSketch_;
    WordSet mentioned_;
    std::size_t longest_ = 0;
};

// Adds the rules of the file at path, in file order. A missing file adds none, so an old base
// folder reads as before; an unreadable one raises the I/O error.
void LoadSubstitutions(Substitutions& substitutions, const std::string& path,
                       const platform::FileCalls& calls = platform::SystemFileCalls());

}  // namespace engine
