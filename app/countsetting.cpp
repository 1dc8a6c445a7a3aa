// Reading a count from the profile, with the default for a bad stored value.
#include "app/countsetting.h"

#include "profiles/profilefile.h"
#include "profiles/settingvalues.h"

namespace app {

std::int32_t CountSetting::Read(const profiles::SettingsReader& settings, const Note& note) {
    const std::string value = settings.Read(setting_);
    if (const auto count = profiles::ParseCount(value)) {
        reported_.reset();
        return *count;
    }
    const profiles::SettingKey& key = profiles::KeyOf(setting_);
    if (reported_ != value) {
        reported_ = value;
        if (note) {
            note(profiles::SettingName(setting_) + ": '" + value +
                 "' is not a whole number of 0 or more; " + key.defaultValue + " is used");
        }
    }
    return *profiles::ParseCount(key.defaultValue);
}

}  // namespace app
