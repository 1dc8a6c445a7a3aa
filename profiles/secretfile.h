// The profile's secrets, kept out of the profile file: BaseDir + "PROFILES/" + name + ".secret",
// readable by its owner only. The first line is the SASL password, the second the key of the
// command channel; a file of one line (written before the key existed) has no key. Line ends are
// not part of either.
#pragma once

#include <string>
#include <string_view>

#include "platform/filecalls.h"

namespace profiles {

std::string SecretPath(const std::string& baseDir, const std::string& name);

// The password, or "" when the file does not exist. Raises a platform::Error that says how to
// fix it when the file may be read or written by anybody but its owner, or cannot be read.
struct Secrets {
    std::string saslPassword;
    std::string commandChannelKey;
    bool operator==(const Secrets&) const = default;
};

// Both secrets, empty when the file does not exist. Raises a platform::Error that says how to
// fix it when the file may be read or written by anybody but its owner, or cannot be read.
Secrets ReadSecrets(const std::string& baseDir, const std::string& name,
                    const platform::FileCalls& calls = platform::SystemFileCalls());
// The password alone, as ReadSecrets reads it.
std::string ReadSecret(const std::string& baseDir, const std::string& name,
                       const platform::FileCalls& calls = platform::SystemFileCalls());

// Replaces the file with one holding both secrets, created with mode 0600 (never readable by
// others, not even for a moment). Two empty secrets remove the file. Raises "Unable to write to
// %s" on failure.
void WriteSecrets(const std::string& baseDir, const std::string& name, const Secrets& secrets,
                  const platform::FileCalls& calls = platform::SystemFileCalls());
// A file with the password and no key.
void WriteSecret(const std::string& baseDir, const std::string& name, std::string_view password,
                 const platform::FileCalls& calls = platform::SystemFileCalls());

}  // namespace profiles
