// The conversions every reader shares, and the loaded profile read from its file at each use.
#include "profiles/settingsreader.h"

#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/wholenumber.h"
#include "profiles/profilefile.h"
#include "profiles/settingvalues.h"

namespace profiles {

bool SettingsReader::ReadSwitch(Setting setting) const {
    return Read(setting) == "TRUE";
}

std::int32_t SettingsReader::ReadWholeNumber(Setting setting) const {
    try {
        return platform::ParseWholeNumber(Read(setting));
    } catch (const platform::Error& error) {
        // The operator must learn which setting to correct and what it takes.
        const std::string accepted = AcceptedValues(setting);
        throw platform::Error(SettingName(setting) + ": " + error.what() + " (accepted: " +
                              (accepted == "any text" ? "a whole number" : accepted) + ")");
    }
}

std::string LoadedProfile::Read(Setting setting) const {
    if (holds_ == 0)
        return Profile(baseDir_, profileName_).Read(setting);
    const std::string path = ProfilePath(baseDir_, profileName_);
    if (!heldLines_ || heldPath_ != path) {
        heldLines_ = platform::IniFile(path).ReadLines();
        heldPath_ = path;
    }
    const SettingKey& k = KeyOf(setting);
    return platform::IniFile::ReadStringFrom(*heldLines_, k.section, k.key, k.defaultValue);
}

void LoadedProfile::Release() const {
    if (holds_ > 0 && --holds_ == 0)
        heldLines_.reset();
}

}  // namespace profiles
