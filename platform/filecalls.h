// The system calls of the file layer, behind one seam. Production uses the real calls; tests
// script what the system answers (an interrupted read or write, a short write, a failing open,
// rename or mkdir) to reach the paths a healthy disk never takes. Each member behaves as the call
// of its name: -1 with errno set on failure.
//
// A function of the file layer takes `const FileCalls& calls = SystemFileCalls()` as its last
// parameter; production callers leave it out, tests pass their scripted calls.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The real listing behind FileCalls::listFolder (opendir, readdir, closedir): the names in a
// folder, "." and ".." left out, in the order the system gives them, appended to names. 0, or -1
// with errno set when the folder cannot be opened; a failure later in the listing ends it with
// the names read so far.
int ListFolder(const char* path, std::vector<std::string>& names);

struct FileCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open =
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    std::function<ssize_t(int fd, void* buffer, std::size_t size)> read = ::read;
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write = ::write;
    std::function<int(int fd)> close = ::close;
    std::function<int(int fd, struct stat* info)> fstat = ::fstat;
    std::function<int(int fd, mode_t mode)> fchmod = ::fchmod;
    std::function<int(const char* path, struct stat* info)> stat = ::stat;
    std::function<int(const char* from, const char* to)> rename = ::rename;
    std::function<int(const char* path)> unlink = ::unlink;
    std::function<int(const char* path, mode_t mode)> mkdir = ::mkdir;
    std::function<int(const char* path, std::vector<std::string>& names)> listFolder = ListFolder;
    std::function<int(int fd, off_t length)> ftruncate = ::ftruncate;
    // Record locks of an open file description (F_OFD_SETLK, F_OFD_GETLK): the kernel lets go
    // of them when the last descriptor of that open goes, which a crash does too.
    std::function<int(int fd, int command, struct flock* lock)> lock =
        [](int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); };
};

// The real calls.
const FileCalls& SystemFileCalls();

// The one retry rule of the file layer: a read or a write that a signal interrupted before it
// moved a byte is made again. Other calls report EINTR like any failure.

// Reads up to size bytes: the count, 0 at the end, -1 with errno set.
ssize_t ReadSome(const FileCalls& calls, int fd, void* buffer, std::size_t size);
// Reads fd to its end and appends what it read to bytes. False with errno set on failure.
bool ReadToEnd(const FileCalls& calls, int fd, std::string& bytes);
// Writes all of bytes, going on after a write that took only part of them. False with errno
// set on failure; a write that takes nothing fails with EIO, as it would never end.
bool WriteAll(const FileCalls& calls, int fd, std::string_view bytes);

// What a path names; Missing too when the system cannot tell.
enum class PathKind { Missing, Folder, Other };
PathKind KindOf(const FileCalls& calls, const std::string& path);
// True when path names a plain file (a link counts as what it leads to); false for anything
// else and when the system cannot tell.
bool IsPlainFile(const FileCalls& calls, const std::string& path);

// A descriptor from calls.open, closed through the same calls on every way out. The calls must
// outlive it.
class OpenFile {
  public:
    OpenFile(const FileCalls& calls, int fd) : calls_(calls), fd_(fd) {}
    ~OpenFile();  // closes without reporting a failure
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Fd() const { return fd_; }
    // Closes now: 0, or -1 with errno set. The descriptor is gone either way.
    int Close();
    // Hands the descriptor over to the caller, who closes it from now on.
    int Release() { return std::exchange(fd_, -1); }

  private:
    const FileCalls& calls_;
    int fd_;
};

}  // namespace platform
