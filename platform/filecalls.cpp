// The real file calls and the one retry rule of the file layer.
#include "platform/filecalls.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

namespace platform {

int ListFolder(const char* path, std::vector<std::string>& names) {
    // The deleter closes the folder on every way out, also when adding a name throws; it is not
    // run for the null pointer of a failed opendir.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path), &::closedir);
    if (!folder)
        return -1;
    while (const dirent* entry = ::readdir(folder.get())) {
        // A view into the entry, which the next readdir may overwrite, so names gets its own copy.
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return 0;
}

const FileCalls& SystemFileCalls() {
    // Built at the first call and kept until the program exits, so objects may hold a reference to
    // it.
    static const FileCalls calls;
    return calls;
}

namespace {

// Makes a read or write again for as long as a signal interrupts it.
template <typename Call>
ssize_t Retried(const Call& call) {
    for (;;) {
        const ssize_t n = call();
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

}  // namespace

ssize_t ReadSome(const FileCalls& calls, int fd, void* buffer, std::size_t size) {
    return Retried([&] { return calls.read(fd, buffer, size); });
}

// What was read before a failure stays in bytes.
bool ReadToEnd(const FileCalls& calls, int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ReadSome(calls, fd, buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAll(const FileCalls& calls, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // With 10 bytes left and a write that takes 4, the next round offers the remaining 6.
        const ssize_t n = Retried([&] { return calls.write(fd, bytes.data(), bytes.size()); });
        if (n < 0)
            return false;
        if (n == 0) {
            // A write that returns 0 sets no errno, and callers read it after false.
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

PathKind KindOf(const FileCalls& calls, const std::string& path) {
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as Missing.
    if (calls.stat(path.c_str(), &info) != 0)
        return PathKind::Missing;
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool IsPlainFile(const FileCalls& calls, const std::string& path) {
    struct stat info {};
    return calls.stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

OpenFile::~OpenFile() {
    if (fd_ >= 0)
        calls_.close(fd_);
}

int OpenFile::Close() {
    const int fd = fd_;
    // Cleared before the close, so that neither the destructor nor a second Close, which returns
    // 0, closes a number the system may have reused.
    fd_ = -1;
    return fd >= 0 ? calls_.close(fd) : 0;
}

}  // namespace platform
