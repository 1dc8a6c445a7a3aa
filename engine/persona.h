// What reply selection needs from the robot's settings: the persona's facts for the placeholders,
// the pattern rule and the typo repair. Each value is asked for at the moment it is used, never
// kept, so a setting saved in the options meanwhile counts from the next reply on.
#pragma once

#include <string>

#include "engine/worddictionary.h"

namespace engine {

enum class PersonaFact { Name, Location, Size, EyeColor, HairColor, Figure, Age, Sex, Hobbies };

class Persona {
  public:
    virtual ~Persona() = default;

    virtual std::string Fact(PersonaFact fact) const = 0;
    // Whether a pattern shadowed by a more specific matching pattern of another group is set
    // aside (see PatternRule).
    virtual bool SpecificPatternsWin() const = 0;
    // Whether a word no pattern knows is read as the one pattern word a typo away from it.
    virtual bool RepairTypos() const = 0;
    // The spelling dictionaries that tell a word from a typo, a comma-separated list of names.
    virtual std::string Dictionaries() const { return std::string(kDefaultDictionaries); }
};

}  // namespace engine
