// Reading the security settings. Certificate checking is a guard, so only the exact "FALSE"
// turns it off: a mistyped value keeps the check rather than dropping it silently.
#include "app/connectionsecurity.h"

#include "platform/error.h"
#include "profiles/profilefile.h"
#include "profiles/secretfile.h"

namespace app {

std::string ApplyConnectionSecurity(const profiles::SettingsReader& settings,
                                    const std::string& baseDir, const std::string& profileName,
                                    irc::TIdIRC& client,
                                    const std::function<void(const std::string&)>& tell) {
    using profiles::Setting;
    client.Tls.enabled = settings.ReadSwitch(Setting::TLS);
    client.Tls.verify = settings.Read(Setting::TLSVerify) != "FALSE";
    client.Tls.caFile = settings.Read(Setting::TLSCAFile);

    client.SaslAccount = settings.Read(Setting::SaslAccount);
    client.SaslWithoutTLS = settings.ReadSwitch(Setting::SaslWithoutTLS);
    client.SaslPassword.clear();
    profiles::Secrets secrets;
    try {
        secrets = profiles::ReadSecrets(baseDir, profileName);
    } catch (const platform::Error& error) {
        tell(error.what());
        client.SaslAccount.clear();
        return {};
    }
    if (!client.SaslAccount.empty())
        client.SaslPassword = secrets.saslPassword;
    return secrets.commandChannelKey;
}

}  // namespace app
