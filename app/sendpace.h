// The sending pace as the profile sets it, read for every outgoing line so that a value
// saved in the options dialog counts from the next line. A stored value that is not a count
// (edited by hand, say) must not stop the robot from talking: the default stands in, and the
// operator hears of it once per bad value, not once per line.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "irc/sendqueue.h"
#include "profiles/settingsreader.h"

namespace app {

class SendPaceSetting {
  public:
    // One line for the operator, Windows-1252 bytes.
    using Note = std::function<void(const std::string&)>;

    irc::SendPace Read(const profiles::SettingsReader& settings, const Note& note);

  private:
    std::int32_t ReadCount(const profiles::SettingsReader& settings, profiles::Setting setting,
                           std::optional<std::string>& reported, const Note& note);

    // The bad value last reported per setting; cleared once the setting is good again.
    std::optional<std::string> reportedBurst_;
    std::optional<std::string> reportedInterval_;
};

}  // namespace app
