// The robot's persona as its profile holds it: every fact and switch is read through the settings
// reader when reply selection asks for it.
#pragma once

#include "engine/persona.h"
#include "profiles/settingsreader.h"

namespace app {

class ProfilePersona : public engine::Persona {
  public:
    explicit ProfilePersona(const profiles::SettingsReader& settings) : settings_(settings) {}

    std::string Fact(engine::PersonaFact fact) const override;
    // True while the profile's SpecificPatternsWin is exactly "TRUE" (the default).
    bool SpecificPatternsWin() const override;
    // True while the profile's RepairTypos is exactly "TRUE" (the default).
    bool RepairTypos() const override;
    // The profile's Dictionaries ("en_US,de_DE" by default).
    std::string Dictionaries() const override;

  private:
    const profiles::SettingsReader& settings_;
};

}  // namespace app
