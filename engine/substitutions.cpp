// Substitution rules and their file.
#include "engine/substitutions.h"

#include <algorithm>

#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "platform/textfile.h"

namespace engine {

namespace {

// The side's words as a message's would be, without the leading blank that a side beginning
// with punctuation would leave.
std::string SideWords(std::string_view side) {
    std::string words = NormaliseMessage(side);
    if (!words.empty() && words.front() == ' ')
        words.erase(0, 1);
    return words;
}

}  // namespace

std::optional<SubstitutionLine> SplitSubstitutionLine(std::string_view line) {
    const std::size_t equals = line.find(" = ");
    if (equals == std::string_view::npos)
        return std::nullopt;
    // Only the first " = " splits, so "a = b = c" gives "a" and "b = c". Both sides are views into
    // line.
    return SubstitutionLine{line.substr(0, equals), line.substr(equals + 3)};
}

bool Substitutions::Add(std::string_view shortForm, std::string_view replacement) {
    Rule rule{SideWords(shortForm), SideWords(replacement), 0};
    // Tested before any member changes, so a refused rule leaves no trace in the indexes and the
    // earliest rule for a short form stays in force.
    if (rule.shortForm.empty() || rule.replacement.empty() || byShortForm_.contains(rule.shortForm))
        return false;
    // Counts blanks between words: "how r u" has two, hence three words.
    rule.words =
        static_cast<std::size_t>(std::count(rule.shortForm.begin(), rule.shortForm.end(), ' ')) + 1;
    for (const std::string& side : {rule.shortForm, rule.replacement})
        for (const std::string_view word : Items(side, ' '))
            mentioned_.emplace(word);
    // A view into rule.shortForm, so every use of it must come before rule is moved into rules_.
    const std::string_view firstWord =
        std::string_view(rule.shortForm).substr(0, rule.shortForm.find(' '));
    firstWords_.emplace(firstWord);
    firstWordSketch_.Add(firstWord);
    longest_ = std::max(longest_, rule.words);
    // The size before the push is the position the new rule is about to take, which keeps the map
    // and rules_ in step.
    byShortForm_.emplace(rule.shortForm, rules_.size());
    rules_.push_back(std::move(rule));
    return true;
}

void Substitutions::Clear() {
    *this = Substitutions();
}

bool Substitutions::Mentions(std::string_view word) const {
    return mentioned_.find(word) != mentioned_.end();
}

std::optional<std::size_t> Substitutions::LongestAt(const std::vector<std::string_view>& words,
                                                    std::size_t at) const {
    // The sketch can only rule a word out, and its yes is confirmed in the set. The bounds test
    // must come first, as it also keeps the subtraction below from wrapping.
    if (at >= words.size() || !firstWordSketch_.MayHold(words[at]) ||
        firstWords_.find(words[at]) == firstWords_.end())
        return std::nullopt;
    // No more words are tried than remain: with longest_ 3 and at 2 in a message of four words,
    // most is 2.
    const std::size_t most = std::min(longest_, words.size() - at);
    std::string key;
    // Longest first, so "how r u" wins over a rule for "how" alone. The key is joined by single
    // blanks, as the stored short forms are.
    for (std::size_t n = most; n >= 1; --n) {
        key.assign(words[at]);
        for (std::size_t k = 1; k < n; ++k) {
            key.push_back(' ');
            key.append(words[at + k]);
        }
        const auto it = byShortForm_.find(key);
        if (it != byShortForm_.end())
            return it->second;
    }
    // Reached when the word begins some short form but the words after it don't complete one.
    return std::nullopt;
}

void LoadSubstitutions(Substitutions& substitutions, const std::string& path,
                       const platform::FileCalls& calls) {
    if (platform::KindOf(calls, path) == platform::PathKind::Missing)
        return;
    platform::TextReader reader(path, calls);
    std::string text;
    while (reader.ReadLine(text)) {
        // The two views point into text, which the next ReadLine overwrites; Add builds its own
        // strings from them. Its result is ignored, so a refused rule doesn't stop the loading.
        if (const auto line = SplitSubstitutionLine(text))
            substitutions.Add(line->shortForm, line->replacement);
    }
}

}  // namespace engine
