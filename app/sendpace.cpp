// Reading the sending pace from the profile, with the default for a bad stored value.
#include "app/sendpace.h"

#include "profiles/profilefile.h"

namespace app {

using profiles::Setting;

irc::SendPace SendPaceSetting::Read(const profiles::SettingsReader& settings, const Note& note) {
    irc::SendPace pace;
    pace.burst = ReadCount(settings, Setting::SendBurst, reportedBurst_, note);
    pace.intervalMs = ReadCount(settings, Setting::SendInterval, reportedInterval_, note);
    return pace;
}

std::int32_t SendPaceSetting::ReadCount(const profiles::SettingsReader& settings, Setting setting,
                                        std::optional<std::string>& reported, const Note& note) {
    const std::string value = settings.Read(setting);
    if (const auto count = profiles::ParseCount(value)) {
        reported.reset();
        return *count;
    }
    const profiles::SettingKey& key = profiles::KeyOf(setting);
    if (reported != value) {
        reported = value;
        if (note) {
            note(std::string(key.key) + " '" + value + "' is not a whole number of 0 or more; " +
                 key.defaultValue + " is used");
        }
    }
    return *profiles::ParseCount(key.defaultValue);
}

}  // namespace app
