// Files that hold a secret beside the profile (the password file, the client certificate): read
// only while nobody but their owner may read them.
#pragma once

#include <optional>
#include <string>

#include "platform/filecalls.h"

namespace profiles {

// The whole file, or nothing when it is missing. The file is opened once and checked on the open
// file, so that what is checked is what is read. Raises a platform::Error naming `what` ("password
// file") and the path when it cannot be read, and one that says how to fix it when others may
// read it.
std::optional<std::string> ReadPrivateFile(const std::string& path, const std::string& what,
                                           const platform::FileCalls& calls);

}  // namespace profiles
