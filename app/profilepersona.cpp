// Persona facts read from the profile.
#include "app/profilepersona.h"

#include <array>

#include "profiles/profilefile.h"

namespace app {

namespace {

using profiles::Setting;

// The profile key of each fact, in the order of engine::PersonaFact.
constexpr std::array<Setting, 9> kFactSettings{
    Setting::Name,   Setting::Location, Setting::Size, Setting::EyeColor, Setting::HairColor,
    Setting::Figure, Setting::Age,      Setting::Sex,  Setting::Hobbies,
};
static_assert(static_cast<std::size_t>(engine::PersonaFact::Hobbies) + 1 == kFactSettings.size());

}  // namespace

std::string ProfilePersona::Fact(engine::PersonaFact fact) const {
    return settings_.Read(kFactSettings[static_cast<std::size_t>(fact)]);
}

bool ProfilePersona::SpecificPatternsWin() const {
    return settings_.ReadSwitch(Setting::SpecificPatternsWin);
}

bool ProfilePersona::RepairTypos() const {
    return settings_.ReadSwitch(Setting::RepairTypos);
}

std::string ProfilePersona::Dictionaries() const {
    return settings_.Read(Setting::Dictionaries);
}

}  // namespace app
