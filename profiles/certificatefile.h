// The client certificate of a profile: a PEM file with the certificate and its key, kept beside
// the profile and, like the password file, readable by its owner only.
#pragma once

#include <string>

#include "platform/filecalls.h"

namespace profiles {

// The file the ClientCertificate setting names: a name without "/" lies in the profile folder,
// any other path is taken as it is.
std::string CertificatePath(const std::string& baseDir, const std::string& setting);

// The PEM text. Raises a platform::Error that says how to fix it when the file is missing, cannot
// be read, or may be read or written by anybody but its owner (the key would be anybody's).
std::string ReadCertificateFile(const std::string& path,
                                const platform::FileCalls& calls = platform::SystemFileCalls());

}  // namespace profiles
