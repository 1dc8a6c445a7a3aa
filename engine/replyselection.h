// Choosing the robot's answer to one private message from the knowledge base.
#pragma once

#include <string>
#include <vector>

#include "engine/knowledgebase.h"
#include "engine/persona.h"
#include "engine/usedflags.h"
#include "engine/userfacts.h"
#include "engine/userplaceholders.h"
#include "platform/randomsource.h"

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
    MessageReading reading = {};        // the words matched and what changed them (see ReadMessage)
    std::vector<UserFacts::Fact> remembered;  // facts the message told, as captured
    std::vector<FilledPlaceholder> filled;    // the user's placeholders filled into the answer
    std::vector<UserFacts::Fact> known;       // every fact of the user after the reply
};

// What one reply needs from outside. The caller loads flags from the sender's memory before the
// call and saves them after it; at most one flag is set per call and none is cleared.
struct ReplyContext {
    const KnowledgeBase& knowledge;
    UsedFlags& flags;
    const Persona& persona;          // facts, the pattern rule and typo repair, asked when needed
    platform::RandomSource& random;  // seeded anew by every call
    ReplyTrace* trace = nullptr;     // filled when given
    // The facts of the user being answered: what the message's captures take is set here before
    // the answer is drawn. Without them the user has told nothing and captures are not kept.
    UserFacts* facts = nullptr;
};

// The answer to message, placeholders still unfilled (FillPlaceholders), and whether a pattern
// matched. The patterns are matched against the message as the knowledge base reads it (short
// forms replaced, stretched words shortened, typos mended while the persona's RepairTypos holds;
// see ReadMessage); nothing else sees that reading.
// - every pattern that matches adds its group to the candidates (once per matching pattern),
//   except, while the persona's SpecificPatternsWin holds, a pattern
//   shadowed by a more specific matching pattern of another group (see PatternRule);
//   groups already reacted to are dropped unless all are, then only the first one stays;
// - one candidate is drawn; when it was reacted to before, the answer comes from answer list 2;
//   otherwise its flag is set and one alternative of its reaction is drawn: a list number, or
//   list numbers joined by "+" whose answers are joined by single spaces (alternatives with
//   conditions on the user's facts first; see DrawAlternative);
// - the facts that the captures of the candidate patterns take are kept first, so the answer
//   already knows them; an answer that uses a fact the user has not told is drawn only when its
//   list has no answer the user's facts can fill;
// - with no candidate the answer comes from answer list 1 and matched is false.
// The pattern rule is asked for only when a pattern is shadowed, where it makes a difference.
// Raises "List index out of bounds (0)" for an empty answer list and "'%s' is not a valid integer
// value" for a reaction alternative or part that is not a number. A flag set before the failure
// stays set.
struct DrawnReply {
    std::string answer;
    bool matched;
};
DrawnReply DrawReply(const std::string& message, ReplyContext& context);

// The same with the rule and the typo repair given rather than asked for.
DrawnReply DrawReply(const std::string& message, const KnowledgeBase& knowledge, UsedFlags& flags,
                     platform::RandomSource& random, ReplyTrace* trace = nullptr,
                     PatternRule rule = PatternRule::SpecificPatternsWin, bool repairTypos = true);

}  // namespace engine
