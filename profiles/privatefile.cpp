// Reading a file that holds a secret, refused when it is not private.
#include "profiles/privatefile.h"

#include <cerrno>

#include "platform/error.h"

namespace profiles {

// A missing file is an ordinary result, while every other failure raises, so callers can tell "no
// secret saved" from "secret unusable".
std::optional<std::string> ReadPrivateFile(const std::string& path, const std::string& what,
                                           const platform::FileCalls& calls) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const platform::OpenFile file(calls,
                                  calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
    if (file.Fd() < 0) {
        // errno still comes from the open here; a call put in between could overwrite it.
        if (errno == ENOENT)
            return std::nullopt;
        throw platform::Error("Cannot read the " + what + " " + path + ": " +
                              platform::FromErrno(errno).what());
    }
    struct stat status {};
    if (calls.fstat(file.Fd(), &status) != 0)
        throw platform::FromErrno(errno);
    // One group or other bit is enough, even write or execute: 0640 leaves 0040 and is refused,
    // 0600 leaves 0.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw platform::Error("The " + what + " " + path +
                              " can be read by other users, so it is not used. Make it private "
                              "with: chmod 600 " +
                              path);
    }
    std::string content;
    if (!platform::ReadToEnd(calls, file.Fd(), content))
        throw platform::FromErrno(errno);
    return content;
}

}  // namespace profiles
