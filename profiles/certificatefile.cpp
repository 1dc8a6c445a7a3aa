// Reading the certificate file: opened once, checked on the open file, so that what is checked
// is what is read.
#include "profiles/certificatefile.h"

#include <cerrno>
#include <utility>

#include "platform/error.h"
#include "profiles/privatefile.h"
#include "profiles/profilefile.h"

namespace profiles {

std::string CertificatePath(const std::string& baseDir, const std::string& setting) {
    if (setting.find('/') != std::string::npos)
        return setting;
    return ProfileFolder(baseDir) + "/" + setting;
}

std::string ReadCertificateFile(const std::string& path, const platform::FileCalls& calls) {
    std::optional<std::string> content = ReadPrivateFile(path, "certificate file", calls);
    if (!content) {
        throw platform::Error("Cannot read the certificate file " + path + ": " +
                              platform::FromErrno(ENOENT).what());
    }
    return std::move(*content);
}

}  // namespace profiles
