// Filling the persona's facts into an answer: "[NAME]", "[LOCATION]", "[SIZE]",
// "[EYECOLOR]", "[HAIRCOLOR]", "[FIGURE]", "[AGE]", "[SEX]" and "[HOBBIES]".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/persona.h"

namespace engine {

struct Placeholder {
    std::string_view text;
    PersonaFact fact;
};

// The placeholders in the order in which they are filled.
inline constexpr std::array<Placeholder, 9> kPlaceholders{{
    {"[NAME]", PersonaFact::Name},
    {"[LOCATION]", PersonaFact::Location},
    {"[SIZE]", PersonaFact::Size},
    {"[EYECOLOR]", PersonaFact::EyeColor},
    {"[HAIRCOLOR]", PersonaFact::HairColor},
    {"[FIGURE]", PersonaFact::Figure},
    {"[AGE]", PersonaFact::Age},
    {"[SEX]", PersonaFact::Sex},
    {"[HOBBIES]", PersonaFact::Hobbies},
}};

// Each placeholder in that order replaces its first occurrence only, and a value is read from
// the persona only when its placeholder occurs. Values are searched by the placeholders after
// theirs, so a name holding "[AGE]" gets the age filled in. "[SEX]" becomes "m\xE4nnlich" when
// the value is exactly "0", otherwise "weiblich".
std::string FillPlaceholders(std::string answer, const Persona& persona);

}  // namespace engine
