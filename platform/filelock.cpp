// The lock is an open-file-description record lock over the whole file: a test for it (F_OFD_GETLK)
// takes nothing, so a look from the profile dialog can never make a robot's own take fail.
#include "platform/filelock.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/error.h"

namespace platform {
namespace {

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however long the file grows
    return lock;
}

// The process id written by the holder; 0 when there is none (yet).
long WrittenPid(const FileCalls& calls, int fd) {
    std::string bytes;
    if (!ReadToEnd(calls, fd, bytes))
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(bytes.c_str(), &end, 10);
    return pid > 0 ? pid : 0;
}

}  // namespace

std::optional<FileLock> FileLock::TryTake(const std::string& path, long ownPid, HeldBy& heldBy,
                                          const FileCalls& calls) {
    const int fd = calls.open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FromErrno(errno);
    OpenFile file(calls, fd);
    struct flock lock = WholeFile(F_WRLCK);
    if (calls.lock(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EAGAIN && errno != EACCES)
            throw FromErrno(errno);
        heldBy.pid = WrittenPid(calls, fd);
        return std::nullopt;
    }
    const std::string pid = std::to_string(ownPid) + "\n";
    if (calls.ftruncate(fd, 0) != 0 || !WriteAll(calls, fd, pid))
        throw UnableToWrite(path);
    FileLock taken(calls, path, fd);
    // The descriptor now belongs to the lock.
    static_cast<void>(file.Release());
    return taken;
}

std::optional<FileLock::HeldBy> FileLock::Holder(const std::string& path, const FileCalls& calls) {
    const int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    OpenFile file(calls, fd);
    struct flock lock = WholeFile(F_WRLCK);
    if (calls.lock(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK)
        return std::nullopt;
    return HeldBy{WrittenPid(calls, fd)};
}

FileLock::FileLock(FileLock&& other) noexcept
    : calls_(other.calls_), path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            calls_->close(fd_);
        calls_ = other.calls_;
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    // Closing the only descriptor of the open lets go of its lock.
    if (fd_ >= 0)
        calls_->close(fd_);
}

}  // namespace platform
