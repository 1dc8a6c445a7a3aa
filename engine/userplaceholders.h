// Filling what the robot knows of the user into an answer: "[USER]" is the user's nick as it is
// on IRC; "[USER:name]" is the user's fact "name", and "[USER:name|you]" stands for "you" while
// the user has not told it. These are filled after the persona's placeholders, in one pass over
// the answer, so what a user told can never form a placeholder of its own.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/userfacts.h"

namespace engine {

// One placeholder filled: as written in the answer, and what took its place.
using FilledPlaceholder = std::pair<std::string, std::string>;

// The fact names (lower-cased) that the answer's "[USER:...]" placeholders use, in order.
std::vector<std::string> FactsUsed(std::string_view answer);

// True when the user has told every fact the answer uses.
bool CanFill(std::string_view answer, const UserFacts& facts);

// Every "[USER]" and "[USER:name|text]" of the answer filled: the nick (its control bytes
// dropped), the fact, or the text after "|" (nothing without one) for a fact not told. "USER" is
// written in capitals; the fact name is letters only, in any case. Other bracketed texts stay.
// filled, when given, gets each placeholder filled, in order.
std::string FillUserPlaceholders(std::string_view answer, std::string_view nick,
                                 const UserFacts& facts,
                                 std::vector<FilledPlaceholder>* filled = nullptr);

}  // namespace engine
