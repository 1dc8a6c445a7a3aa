// The profile's TLS and login settings, taken into the IRC client before it connects.
#pragma once

#include <functional>
#include <string>

#include "irc/idirc.h"
#include "profiles/settingsreader.h"

namespace app {

// Sets the client's TLS options and SASL login from the profile and its password file. A
// password file that cannot be used (one that others can read, say) is not used: tell gets the
// reason, which says how to fix it, and the robot connects without logging in.
void ApplyConnectionSecurity(const profiles::SettingsReader& settings, const std::string& baseDir,
                             const std::string& profileName, irc::TIdIRC& client,
                             const std::function<void(const std::string&)>& tell);

}  // namespace app
