// Filling the persona's facts from the profile into an answer: "[NAME]", "[LOCATION]", "[SIZE]",
// "[EYECOLOR]", "[HAIRCOLOR]", "[FIGURE]", "[AGE]", "[SEX]" and "[HOBBIES]".
#pragma once

#include <string>

#include "profiles/profilefile.h"

namespace engine {

// Each placeholder in that order replaces its first occurrence only, and a value is read from
// the profile only when its placeholder occurs. Values are searched by the placeholders after
// theirs, so a name holding "[AGE]" gets the age filled in. "[SEX]" becomes "m\xE4nnlich" when
// the value is exactly "0", otherwise "weiblich".
std::string FillPlaceholders(std::string answer, const profiles::Profile& profile);

}  // namespace engine
