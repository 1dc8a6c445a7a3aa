// Reading the certificate file: opened once, checked on the open file, so that what is checked
// is what is read.
#include "profiles/certificatefile.h"

#include <cerrno>

#include "platform/error.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"

namespace profiles {

std::string CertificatePath(const std::string& baseDir, const std::string& setting) {
    if (setting.find('/') != std::string::npos)
        return setting;
    return ProfileFolder(baseDir) + "/" + setting;
}

std::string ReadCertificateFile(const std::string& path, const platform::FileCalls& calls) {
    const platform::OpenFile file(calls,
                                  calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
    if (file.Fd() < 0) {
        throw platform::Error("Cannot read the certificate file " + path + ": " +
                              platform::FromErrno(errno).what());
    }
    struct stat status {};
    if (calls.fstat(file.Fd(), &status) != 0) {
        throw platform::FromErrno(errno);
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw platform::Error("The certificate file " + path +
                              " can be read by other users, so it is not used. Make it private "
                              "with: chmod 600 " +
                              path);
    }
    std::string content;
    if (!platform::ReadToEnd(calls, file.Fd(), content)) {
        throw platform::FromErrno(errno);
    }
    return content;
}

}  // namespace profiles
