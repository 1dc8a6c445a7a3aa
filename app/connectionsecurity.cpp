// Reading the security settings. Certificate checking is a guard, so only the exact "FALSE"
// turns it off: a mistyped value keeps the check rather than dropping it silently.
#include "app/connectionsecurity.h"

#include "platform/error.h"
#include "profiles/certificatefile.h"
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
    client.SaslMechanism = settings.Read(Setting::SaslMechanism);
    client.SaslRequired = settings.Read(Setting::SaslRequired) == "TRUE";
    client.SaslPassword.clear();
    // The certificate goes with every TLS handshake it is set for; a file others can read is not
    // used, as a key anybody may have read proves nothing.
    client.Tls.clientCertificate.clear();
    if (const std::string certificate = settings.Read(Setting::ClientCertificate);
        !certificate.empty()) {
        try {
            client.Tls.clientCertificate =
                profiles::ReadCertificateFile(profiles::CertificatePath(baseDir, certificate));
        } catch (const platform::Error& error) {
            tell(error.what());
        }
    }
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
