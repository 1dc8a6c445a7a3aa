// Access to the settings of one profile file, with the defaults of the key table.
#include "profiles/profilefile.h"

#include "platform/wholenumber.h"

namespace profiles {
namespace {

constexpr bool TableFollowsEnumeration() {
    for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
        if (static_cast<std::size_t>(kSettingKeys[i].setting) != i) {
            return false;
        }
    }
    return true;
}
static_assert(TableFollowsEnumeration(), "KeyOf indexes the key table by the setting");

}  // namespace

const SettingKey& KeyOf(Setting setting) {
    // The table lists the settings in the order of the enumeration.
    return kSettingKeys[static_cast<std::size_t>(setting)];
}

std::optional<std::int32_t> ParseCount(std::string_view text) {
    const auto value = platform::TryParseWholeNumber(text);
    if (!value || *value < 0) {
        return std::nullopt;
    }
    return value;
}

std::string ProfileFolder(const std::string& baseDir) {
    return baseDir + "PROFILES";
}

std::string ProfilePath(const std::string& baseDir, const std::string& name) {
    return ProfileFolder(baseDir) + "/" + name + ".ini";
}

std::string Profile::Read(Setting setting) const {
    const SettingKey& k = KeyOf(setting);
    return ini_.ReadString(k.section, k.key, k.defaultValue);
}

void Profile::Write(Setting setting, std::string_view value) {
    const SettingKey& k = KeyOf(setting);
    ini_.WriteString(k.section, k.key, value);
}

}  // namespace profiles
