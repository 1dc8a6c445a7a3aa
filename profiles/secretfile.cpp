// The password file: created private, refused when it is not.
#include "profiles/secretfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/textfile.h"

namespace profiles {
namespace {

// Closes a descriptor on every way out.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::string SecretPath(const std::string& baseDir, const std::string& name) {
    return baseDir + "PROFILES/" + name + ".secret";
}

std::string ReadSecret(const std::string& baseDir, const std::string& name) {
    const std::string path = SecretPath(baseDir, name);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.Get() < 0) {
        if (errno == ENOENT) {
            return {};
        }
        throw platform::Error("Cannot read the password file " + path + ": " +
                              platform::FromErrno(errno).what());
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        throw platform::FromErrno(errno);
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw platform::Error("The password file " + path +
                              " can be read by other users, so it is not used. Make it private "
                              "with: chmod 600 " +
                              path);
    }
    std::string content;
    char buffer[512];
    while (true) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw platform::FromErrno(errno);
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t end = content.find_first_of("\r\n");
    if (end != std::string::npos) {
        content.resize(end);
    }
    return content;
}

void WriteSecret(const std::string& baseDir, const std::string& name, std::string_view password) {
    const std::string path = SecretPath(baseDir, name);
    if (password.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            throw platform::UnableToWrite(path);
        }
        return;
    }
    try {
        platform::WriteFileAtomically(path, std::string(password) + "\n",
                                      platform::FileAccess::OwnerOnly);
    } catch (const platform::Error&) {
        throw platform::UnableToWrite(path);
    }
}

}  // namespace profiles
