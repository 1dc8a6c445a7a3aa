// The profile's password (the SASL login), kept out of the profile file: BaseDir +
// "PROFILES/" + name + ".secret", readable by its owner only. The password is the file's first
// line; a line end after it is not part of it.
#pragma once

#include <string>
#include <string_view>

#include "platform/filecalls.h"

namespace profiles {

std::string SecretPath(const std::string& baseDir, const std::string& name);

// The password, or "" when the file does not exist. Raises a platform::Error that says how to
// fix it when the file may be read or written by anybody but its owner, or cannot be read.
std::string ReadSecret(const std::string& baseDir, const std::string& name,
                       const platform::FileCalls& calls = platform::SystemFileCalls());

// Replaces the file with one holding the password, created with mode 0600 (never readable by
// others, not even for a moment). An empty password removes the file. Raises "Unable to write to
// %s" on failure.
void WriteSecret(const std::string& baseDir, const std::string& name, std::string_view password,
                 const platform::FileCalls& calls = platform::SystemFileCalls());

}  // namespace profiles
