// The password file: created private, refused when it is not.
#include "profiles/secretfile.h"

#include <cerrno>

#include "platform/error.h"
#include "platform/textfile.h"

namespace profiles {

std::string SecretPath(const std::string& baseDir, const std::string& name) {
    return baseDir + "PROFILES/" + name + ".secret";
}

std::string ReadSecret(const std::string& baseDir, const std::string& name,
                       const platform::FileCalls& calls) {
    const std::string path = SecretPath(baseDir, name);
    const platform::OpenFile file(calls,
                                  calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
    if (file.Fd() < 0) {
        if (errno == ENOENT) {
            return {};
        }
        throw platform::Error("Cannot read the password file " + path + ": " +
                              platform::FromErrno(errno).what());
    }
    struct stat status {};
    if (calls.fstat(file.Fd(), &status) != 0) {
        throw platform::FromErrno(errno);
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw platform::Error("The password file " + path +
                              " can be read by other users, so it is not used. Make it private "
                              "with: chmod 600 " +
                              path);
    }
    std::string content;
    if (!platform::ReadToEnd(calls, file.Fd(), content)) {
        throw platform::FromErrno(errno);
    }
    const std::size_t end = content.find_first_of("\r\n");
    if (end != std::string::npos) {
        content.resize(end);
    }
    return content;
}

void WriteSecret(const std::string& baseDir, const std::string& name, std::string_view password,
                 const platform::FileCalls& calls) {
    const std::string path = SecretPath(baseDir, name);
    if (password.empty()) {
        if (calls.unlink(path.c_str()) != 0 && errno != ENOENT) {
            throw platform::UnableToWrite(path);
        }
        return;
    }
    try {
        platform::WriteFileAtomically(path, std::string(password) + "\n",
                                      platform::FileAccess::OwnerOnly, calls);
    } catch (const platform::Error&) {
        throw platform::UnableToWrite(path);
    }
}

}  // namespace profiles
