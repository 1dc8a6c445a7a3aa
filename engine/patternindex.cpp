// Matching all patterns at once. A pattern word can only ever be satisfied by an equal word of
// the normalised message, and the first message word equal to it satisfies every copy of it, so
// a pattern matches exactly when its distinct words all occur in the message. Numbering the
// words once at load turns that into array reads per reply; keeping each pattern's numbers
// sorted turns "holds all of its words and more" into one merge of two short runs.
#include "engine/patternindex.h"

#include <algorithm>
#include <iterator>

#include "engine/matcher.h"
#include "platform/error.h"

namespace engine {

// Add turns a pattern into a run of word numbers in words_ and records the run's place in groups_.
// MatchNormalised flags the numbers of the message's words, tests every run against the flags, and
// only then divides the matches into candidates and shadowed ones through HoldsMore. Matching
// changes nothing in the index, but it holds pointers into groups_ meanwhile, so no pattern may be
// added or cleared until it returns, not even by accept.
std::vector<int> PatternMatches::Groups() const {
    std::vector<int> groups;
    groups.reserve(candidates.size());
    for (const PatternRef& ref : candidates)
        groups.push_back(ref.group);
    return groups;
}

void PatternMatches::KeepShadowed() {
    std::vector<PatternRef> all;
    all.reserve(candidates.size() + shadowed.size());
    const auto inListOrder = [](const PatternRef& a, const PatternRef& b) {
        return a.group != b.group ? a.group < b.group : a.index < b.index;
    };
    // std::merge needs both lists sorted by group, then index, as MatchNormalised leaves them:
    // (2,0), (5,1) merged with (3,0) gives (2,0), (3,0), (5,1).
    std::merge(candidates.begin(), candidates.end(), shadowed.begin(), shadowed.end(),
               std::back_inserter(all), inListOrder);
    candidates = std::move(all);
    shadowed.clear();
}

void PatternIndex::Add(int group, std::string_view pattern, bool captures) {
    // Raises for a bad group before anything is stored, so the index stays as it was.
    const std::size_t slot = TableIndex(group);
    const std::string lowered = LowerAscii(pattern);

    std::vector<std::uint32_t> ids;
    // An empty pattern keeps no words at all, and so matches every message that is not empty.
    if (!lowered.empty()) {
        std::size_t begin = 0;
        while (true) {
            const std::size_t end = std::min(lowered.find('*', begin), lowered.size());
            const std::string_view word = std::string_view(lowered).substr(begin, end - begin);
            auto it = vocabulary_.find(word);
            if (it == vocabulary_.end()) {
                // The size before insertion is the new number, so numbers run from 0 without gaps
                // and can index the flags in MatchNormalised.
                it = vocabulary_
                         .emplace(std::string(word), static_cast<std::uint32_t>(vocabulary_.size()))
                         .first;
            }
            ids.push_back(it->second);
            if (end == lowered.size())
                break;
            begin = end + 1;
        }
    }
    // unique drops only neighbouring duplicates, hence the sort first: ids 0, 1, 0 become 0, 1.
    // HoldsMore relies on the same order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The run's start is the size of words_ before the insertion below, so this must come first.
    // It is an offset because words_ may move as it grows.
    groups_[slot].push_back({static_cast<std::uint32_t>(words_.size()),
                             static_cast<std::uint32_t>(ids.size()), captures});
    words_.insert(words_.end(), ids.begin(), ids.end());
}

void PatternIndex::Clear() {
    vocabulary_.clear();
    words_.clear();
    for (auto& group : groups_)
        group.clear();
}

bool PatternIndex::HoldsMore(const Prepared& specific, const Prepared& general) const {
    // Counts are of distinct words, so a larger count plus inclusion means a true superset, as
    // with how*old*are*you (4) over how*are*you (3). With equal counts inclusion means the same
    // words, and the capture decides.
    const bool more =
        specific.wordCount > general.wordCount ||
        (specific.wordCount == general.wordCount && specific.captures && !general.captures);
    if (!more)
        return false;
    const std::uint32_t* specificWords = words_.data() + specific.firstWord;
    const std::uint32_t* generalWords = words_.data() + general.firstWord;
    return std::includes(specificWords, specificWords + specific.wordCount, generalWords,
                         generalWords + general.wordCount);
}

PatternMatches PatternIndex::Match(std::string_view message, PatternRule rule) const {
    return MatchNormalised(NormaliseMessage(message), rule);
}

PatternMatches PatternIndex::MatchNormalised(
    std::string_view normalised, PatternRule rule,
    const std::function<bool(const PatternRef&)>& accept) const {
    PatternMatches result;
    if (normalised.empty())
        return result;

    std::vector<unsigned char> present(vocabulary_.size(), 0);
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = std::min(normalised.find(' ', begin), normalised.size());
        const auto it = vocabulary_.find(normalised.substr(begin, end - begin));
        // A message word that no pattern uses sets no flag and hinders no match.
        if (it != vocabulary_.end())
            present[it->second] = 1;
        if (end == normalised.size())
            break;
        begin = end + 1;
    }

    std::vector<Matched> matched;
    for (int g = 0; g < kTableSize; ++g) {
        const std::vector<Prepared>& patterns = groups_[static_cast<std::size_t>(g)];
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            const std::uint32_t* word = words_.data() + patterns[p].firstWord;
            const std::uint32_t* last = word + patterns[p].wordCount;
            while (word != last && present[*word])
                ++word;
            const PatternRef ref{g + 1, static_cast<int>(p)};
            // Refused patterns are dropped here, before shadowing is worked out.
            if (word == last && (!accept || accept(ref)))
                matched.push_back({ref, &patterns[p]});
        }
    }

    result.candidates.reserve(matched.size());
    for (const Matched& candidate : matched) {
        // Compares with all matches, including those shadowed themselves, so the outcome does not
        // depend on order: if A's words lie within B's and B's within C's, in three groups, only C
        // stays a candidate.
        const auto shadows = [&](const Matched& other) {
            return other.ref.group != candidate.ref.group &&
                   HoldsMore(*other.pattern, *candidate.pattern);
        };
        const bool shadowed = rule == PatternRule::SpecificPatternsWin &&
                              std::any_of(matched.begin(), matched.end(), shadows);
        (shadowed ? result.shadowed : result.candidates).push_back(candidate.ref);
    }
    return result;
}

}  // namespace engine
