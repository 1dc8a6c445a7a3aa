// The robot's persona as its profile file holds it: every fact and switch is read from the file
// when reply selection asks for it.
#pragma once

#include "engine/persona.h"
#include "profiles/profilefile.h"

namespace app {

class ProfilePersona : public engine::Persona {
  public:
    explicit ProfilePersona(const profiles::Profile& profile) : profile_(profile) {}

    std::string Fact(engine::PersonaFact fact) const override;
    // True while the profile's SpecificPatternsWin is exactly "TRUE" (the default).
    bool SpecificPatternsWin() const override;

  private:
    const profiles::Profile& profile_;
};

}  // namespace app
