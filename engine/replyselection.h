// Choosing the robot's answer to one private message from the knowledge base.
#pragma once

#include <string>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/randomsource.h"
#include "engine/usedflags.h"
#include "profiles/profilefile.h"

namespace engine {

// How one reply came about, for authors who want to see why the robot answered as it did.
struct ReplyTrace {
    std::vector<int> candidates;  // every group a pattern adds, once per such pattern, in order
    std::vector<int> kept;        // the candidates left after dropping topics already reacted to
    int group = 0;                // the group picked; 0 when nothing matched
    bool repeated = false;        // the group was reacted to before, so list 2 answered
    std::string alternative;      // the reaction alternative drawn, for a first reaction
    std::vector<int> lists;       // the answer lists drawn from, in order
    std::vector<std::string> candidatePatterns;  // the pattern behind each candidate, as written
    std::vector<std::string> shadowed;  // matching patterns set aside for a more specific one
};

// What one reply needs from outside. The caller loads flags from the sender's memory before the
// call and saves them after it; at most one flag is set per call and none is cleared.
struct ReplyContext {
    const KnowledgeBase& knowledge;
    UsedFlags& flags;
    const profiles::Profile& profile;  // the loaded profile (persona facts, settings)
    std::string baseDir;               // ends with "/"; home of "UnknownReply.log"
    RandomSource& random;              // seeded anew by every call
    ReplyTrace* trace = nullptr;       // filled when given
};

// The answer to message, placeholders filled:
// - every pattern that matches adds its group to the candidates (once per matching pattern),
//   except, while the profile's SpecificPatternsWin is exactly "TRUE" (the default), a pattern
//   shadowed by a more specific matching pattern of another group (see PatternRule);
//   groups already reacted to are dropped unless all are, then only the first one stays;
// - one candidate is drawn; when it was reacted to before, the answer comes from answer list 2;
//   otherwise its flag is set and one alternative of its reaction is drawn: a list number, or
//   list numbers joined by "+" whose answers are joined by single spaces;
// - with no candidate the answer comes from answer list 1, and the message is appended to
//   baseDir + "UnknownReply.log" when the profile's SaveUnknownReply is exactly "TRUE".
// Raises "List index out of bounds (0)" for an empty answer list, "'%s' is not a valid integer
// value" for a reaction alternative or part that is not a number, and I/O errors of the log.
// A flag set before the failure stays set.
std::string ChooseReply(const std::string& message, ReplyContext& context);

// The part of ChooseReply that needs no file: seeds, finds the candidates by the given rule, sets
// the flag and draws the answer, placeholders still unfilled. matched is false when the answer
// came from list 1.
struct DrawnReply {
    std::string answer;
    bool matched;
};
DrawnReply DrawReply(const std::string& message, const KnowledgeBase& knowledge, UsedFlags& flags,
                     RandomSource& random, ReplyTrace* trace = nullptr,
                     PatternRule rule = PatternRule::SpecificPatternsWin);

}  // namespace engine
