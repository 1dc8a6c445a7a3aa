// Reading the flood limits from the profile.
#include "app/protectionsetting.h"

namespace app {

FloodLimits ProtectionSetting::Read(const profiles::SettingsReader& settings,
                                    const CountSetting::Note& note) {
    FloodLimits limits;
    limits.messages = messages_.Read(settings, note);
    limits.seconds = seconds_.Read(settings, note);
    limits.ignoreSeconds = ignoreSeconds_.Read(settings, note);
    return limits;
}

}  // namespace app
