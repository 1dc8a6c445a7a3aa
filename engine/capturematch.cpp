// Matching with captures.
#include "engine/capturematch.h"

#include <algorithm>

#include "engine/delimitedlist.h"

namespace engine {

// Runs the pattern index over the message's reading and lets a pattern with a capture veto its own
// match when the typed text yields no value for it. Values are stored in taken while the index is
// still matching, so that list can hold patterns that are not among the final candidates. Picking
// out the candidates' values is a separate step afterwards.
std::vector<CapturedFact> CaptureMatches::OfCandidates() const {
    std::vector<CapturedFact> captured;
    for (const PatternRef& ref : matches.candidates) {
        const auto it = std::find_if(taken.begin(), taken.end(),
                                     [&](const CapturedFact& c) { return c.pattern == ref; });
        // A candidate without a capture has no entry in taken, so the result can be shorter than
        // the candidate list.
        if (it != taken.end())
            captured.push_back(*it);
    }
    return captured;
}

CaptureMatches MatchWithCaptures(const KnowledgeBase& knowledge, std::string_view typed,
                                 std::string_view reading) {
    const PatternIndex& patterns = knowledge.Patterns();
    CaptureMatches result;
    // A word counts as the robot reads it: "sooo" is "so" and "l8r" is "later" (typos aside, or
    // a name would end where it looks like a pattern word).
    const auto patternWord = [&](std::string_view word) {
        if (patterns.HasWord(word))
            return true;
        const MessageReading read = knowledge.Read(word, [] { return false; });
        // No change means the word reads as itself, and the lookup above has already failed for
        // that spelling.
        if (read.changes.empty())
            return false;
        const std::vector<std::string_view> words = Items(read.text, ' ');
        return std::any_of(words.begin(), words.end(),
                           [&](std::string_view w) { return patterns.HasWord(w); });
    };
    const auto accept = [&](const PatternRef& ref) {
        const Capture* capture = knowledge.CaptureOf(ref);
        if (capture == nullptr)
            return true;
        std::optional<std::string> value = TakeCapture(typed, *capture, patternWord);
        if (!value)
            return false;
        result.taken.push_back({ref, capture->fact, std::move(*value)});
        return true;
    };
    result.matches = patterns.MatchNormalised(reading, PatternRule::SpecificPatternsWin, accept);
    return result;
}

}  // namespace engine
