// Reading the sending pace from the profile, with the default for a bad stored value.
#include "app/sendpace.h"

namespace app {

irc::SendPace SendPaceSetting::Read(const profiles::SettingsReader& settings, const Note& note) {
    irc::SendPace pace;
    pace.burst = burst_.Read(settings, note);
    pace.intervalMs = interval_.Read(settings, note);
    return pace;
}

}  // namespace app
