// The sending pace as the profile sets it, read for every outgoing line so that a value
// saved in the options dialog counts from the next line. A stored value that is not a count
// (edited by hand, say) must not stop the robot from talking: the default stands in, and the
// operator hears of it once per bad value, not once per line.
#pragma once

#include <functional>
#include <string>

#include "app/countsetting.h"
#include "irc/sendqueue.h"
#include "profiles/profilefile.h"
#include "profiles/settingsreader.h"

namespace app {

class SendPaceSetting {
  public:
    // One line for the operator, Windows-1252 bytes.
    using Note = CountSetting::Note;

    irc::SendPace Read(const profiles::SettingsReader& settings, const Note& note);

  private:
    CountSetting burst_{profiles::Setting::SendBurst};
    CountSetting interval_{profiles::Setting::SendInterval};
};

}  // namespace app
