// Filling the persona's facts from the profile into an answer: "[NAME]", "[LOCATION]", "[SIZE]",
// "[EYECOLOR]", "[HAIRCOLOR]", "[FIGURE]", "[AGE]", "[SEX]" and "[HOBBIES]".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "profiles/profilefile.h"

namespace engine {

struct Placeholder {
    std::string_view text;
    profiles::Setting setting;
};

// The placeholders in the order in which they are filled.
inline constexpr std::array<Placeholder, 9> kPlaceholders{{
    {"[NAME]", profiles::Setting::Name},
    {"[LOCATION]", profiles::Setting::Location},
    {"[SIZE]", profiles::Setting::Size},
    {"[EYECOLOR]", profiles::Setting::EyeColor},
    {"[HAIRCOLOR]", profiles::Setting::HairColor},
    {"[FIGURE]", profiles::Setting::Figure},
    {"[AGE]", profiles::Setting::Age},
    {"[SEX]", profiles::Setting::Sex},
    {"[HOBBIES]", profiles::Setting::Hobbies},
}};

// Each placeholder in that order replaces its first occurrence only, and a value is read from
// the profile only when its placeholder occurs. Values are searched by the placeholders after
// theirs, so a name holding "[AGE]" gets the age filled in. "[SEX]" becomes "m\xE4nnlich" when
// the value is exactly "0", otherwise "weiblich".
std::string FillPlaceholders(std::string answer, const profiles::Profile& profile);

}  // namespace engine
