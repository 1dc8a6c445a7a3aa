// Conditions on what the robot knows of the user: a reaction alternative may end with "?name"
// (or "?name?age"), and is then drawn only while the user has told those facts. "30;31?name"
// answers from list 31 once the user's name is known and from list 30 before that.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/randomsource.h"

namespace engine {

// The alternative without its conditions: the list number or "+"-joined numbers before the
// first "?".
std::string_view WithoutConditions(std::string_view alternative);
// The fact names an alternative requires, as written, in order.
std::vector<std::string> RequiredFacts(std::string_view alternative);

struct DrawnAlternative {
    std::string written;  // as the reaction text has it, conditions included
    std::string lists;    // WithoutConditions(written)
};

// Draws one ";"-separated alternative of reaction. Alternatives whose conditions all hold (known
// tells) are drawn from when there are any; else the alternatives without conditions; else all.
// A reaction without "?" is one draw over all its alternatives, as it always was.
DrawnAlternative DrawAlternative(const std::string& reaction, platform::RandomSource& random,
                                 const std::function<bool(std::string_view fact)>& known);

}  // namespace engine
