// Matching a message against the knowledge base's patterns with their captures: a pattern whose
// words all match but whose capture finds nothing to take in the message as typed has not
// matched. What the captures take is handed out with the pattern that took it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/patternindex.h"

namespace engine {

struct CapturedFact {
    PatternRef pattern;
    std::string fact;  // lower-cased
    std::string value;

    friend bool operator==(const CapturedFact&, const CapturedFact&) = default;
};

struct CaptureMatches {
    PatternMatches matches;           // under PatternRule::SpecificPatternsWin
    std::vector<CapturedFact> taken;  // by every matching pattern, shadowed ones too

    // What the captures of the candidates took, in the order of the candidates.
    std::vector<CapturedFact> OfCandidates() const;
};

// The patterns that match reading (the message as the knowledge base reads it; see ReadMessage),
// each pattern with a capture only when its capture takes something from typed, the message as
// the user wrote it. A capture stops at a word that any pattern of the base uses. For the rule
// that keeps every match, put the shadowed patterns back (PatternMatches::KeepShadowed).
CaptureMatches MatchWithCaptures(const KnowledgeBase& knowledge, std::string_view typed,
                                 std::string_view reading);

}  // namespace engine
