// Which values each profile setting takes, for everything that writes a profile: the options
// dialog and the command line's --set and --configure. Plain functions over the key table, so
// the rule for a value is written once and tested without a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profiles/profilefile.h"

namespace profiles {

// The setting that "SECTION/KEY" names, sections and keys compared without regard to case as
// the profile file compares them; nothing for a name the table does not hold.
std::optional<Setting> FindSetting(std::string_view sectionSlashKey);

// "SECTION/KEY" as the table writes it.
std::string SettingName(Setting setting);

// True when the setting takes the value: a switch takes "TRUE" or "FALSE", a list of choices
// one of its entries, a count a whole number of 0 or more, the port a number from 1 to 65535;
// any other setting any text.
bool AcceptsValue(Setting setting, std::string_view value);

// What the setting takes, for a refusal: "TRUE or FALSE", "UTF-8 or Windows-1252", "a whole
// number of 0 or more", ...; "any text" for a setting without a rule.
std::string AcceptedValues(Setting setting);

}  // namespace profiles
