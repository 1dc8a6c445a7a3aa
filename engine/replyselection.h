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
    std::vector<int> candidates;  // every matching group, once per matching pattern, in order
    std::vector<int> kept;        // the candidates left after dropping topics already reacted to
    int group = 0;                // the group picked; 0 when nothing matched
    bool repeated = false;        // the group was reacted to before, so list 2 answered
    std::string alternative;      // the reaction alternative drawn, for a first reaction
    std::vector<int> lists;       // the answer lists drawn from, in order
};

// What one reply needs from outside. The caller loads flags from the sender's memory before the
// call and saves them after it; at most one flag is set per call and none is cleared.
struct ReplyContext {
    const KnowledgeBase& knowledge;
    UsedFlags& flags;
    const profiles::Profile& profile;  // the loaded profile (persona facts, SaveUnknownReply)
    std::string baseDir;               // ends with "/"; home of "UnknownReply.log"
    RandomSource& random;              // seeded anew by every call
    ReplyTrace* trace = nullptr;       // filled when given
};

// The answer to message, placeholders filled:
// - every pattern that matches adds its group to the candidates (once per matching pattern);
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

// The part of ChooseReply that needs no file: seeds, finds the candidates, sets the flag and draws
// the answer, placeholders still unfilled. matched is false when the answer came from list 1.
struct DrawnReply {
    std::string answer;
    bool matched;
};
DrawnReply DrawReply(const std::string& message, const KnowledgeBase& knowledge, UsedFlags& flags,
                     RandomSource& random, ReplyTrace* trace = nullptr);

}  // namespace engine
