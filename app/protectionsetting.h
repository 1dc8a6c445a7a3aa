// The flood limits as the profile sets them, read for every private message so that a value
// saved in the options dialog counts from the next message; a bad stored value means its
// default, with one note per bad value.
#pragma once

#include "app/countsetting.h"
#include "app/floodguard.h"
#include "profiles/profilefile.h"

namespace app {

class ProtectionSetting {
  public:
    FloodLimits Read(const profiles::SettingsReader& settings, const CountSetting::Note& note);

  private:
    CountSetting messages_{profiles::Setting::FloodMessages};
    CountSetting seconds_{profiles::Setting::FloodSeconds};
    CountSetting ignoreSeconds_{profiles::Setting::IgnoreSeconds};
};

}  // namespace app
