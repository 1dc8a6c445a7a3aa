// The profile's TLS and login settings, taken into the IRC client before it connects.
#pragma once

#include <functional>
#include <string>

#include "irc/idirc.h"
#include "profiles/settingsreader.h"

namespace app {

// Sets the client's TLS options and SASL login from the profile and its secret file, and returns
// the key of the command channel from the same file. A secret file that cannot be used (one that
// others can read, say) is not used: tell gets the reason, which says how to fix it, and the
// robot connects without logging in and joins without a key.
std::string ApplyConnectionSecurity(const profiles::SettingsReader& settings,
                                    const std::string& baseDir, const std::string& profileName,
                                    irc::TIdIRC& client,
                                    const std::function<void(const std::string&)>& tell);

}  // namespace app
