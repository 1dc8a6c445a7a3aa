// The conversions every reader shares, and the loaded profile read from its file at each use.
#include "profiles/settingsreader.h"

#include "platform/wholenumber.h"
#include "profiles/profilefile.h"

namespace profiles {

bool SettingsReader::ReadSwitch(Setting setting) const {
    return Read(setting) == "TRUE";
}

std::int32_t SettingsReader::ReadWholeNumber(Setting setting) const {
    return platform::ParseWholeNumber(Read(setting));
}

std::string LoadedProfile::Read(Setting setting) const {
    return Profile(baseDir_, profileName_).Read(setting);
}

}  // namespace profiles
