// The scripted file calls: each call takes its kind's next scripted answer or goes to the system.
#include "tests/support/scriptedfiles.h"

#include <algorithm>
#include <cerrno>

namespace testsupport {
namespace {

// True when the call is to fail: errno is set to the scripted error, which is used up.
bool Fail(std::deque<int>& answers) {
    if (answers.empty())
        return false;
    const int error = answers.front();
    answers.pop_front();
    // A 0 is used up like any other answer: with {0, EIO} the first call goes through to the
    // system and the second fails with EIO.
    if (error == 0)
        return false;
    errno = error;
    return true;
}

}  // namespace

// The lambdas capture this and look at the lists on each call, so a test can add answers or change
// writeAtMost after construction. The captured pointer is also why the object must not be copied.
ScriptedFiles::ScriptedFiles() {
    calls_.open = [this](const char* path, int flags, mode_t mode) {
        if (Fail(openErrors))
            return -1;
        const int fd = ::open(path, flags, mode);
        // A scripted failure returned earlier, before the system was asked, so only descriptors
        // that really exist are noted here.
        if (fd >= 0)
            openDescriptors.insert(fd);
        return fd;
    };
    calls_.read = [this](int fd, void* buffer, std::size_t size) -> ssize_t {
        return Fail(readErrors) ? -1 : ::read(fd, buffer, size);
    };
    calls_.write = [this](int fd, const void* data, std::size_t size) -> ssize_t {
        if (Fail(writeErrors))
            return -1;
        // With writeAtMost 4 and a size of 10, the system is offered 4 bytes and the caller sees a
        // short write it has to continue.
        const ssize_t n = ::write(fd, data, writeAtMost > 0 ? std::min(size, writeAtMost) : size);
        if (n > 0)
            written.push_back(static_cast<std::size_t>(n));
        return n;
    };
    calls_.close = [this](int fd) {
        // Erasing nothing means the descriptor did not come from the scripted open or was closed
        // before. This is counted before the scripted answer is taken, so a close that is told to
        // fail still ends the tracking.
        if (openDescriptors.erase(fd) == 0)
            ++strayCloses;
        const bool fails = Fail(closeErrors);
        // The real close may change errno, so the scripted error is held here and put back
        // afterwards for the caller to read.
        const int error = errno;
        const int result = ::close(fd);
        errno = error;
        return fails ? -1 : result;
    };
    calls_.fstat = [this](int fd, struct stat* info) {
        return Fail(fstatErrors) ? -1 : ::fstat(fd, info);
    };
    calls_.fchmod = [this](int fd, mode_t mode) {
        return Fail(fchmodErrors) ? -1 : ::fchmod(fd, mode);
    };
    calls_.stat = [this](const char* path, struct stat* info) {
        return Fail(statErrors) ? -1 : ::stat(path, info);
    };
    calls_.rename = [this](const char* from, const char* to) {
        return Fail(renameErrors) ? -1 : ::rename(from, to);
    };
    calls_.unlink = [this](const char* path) { return Fail(unlinkErrors) ? -1 : ::unlink(path); };
    calls_.mkdir = [this](const char* path, mode_t mode) {
        return Fail(mkdirErrors) ? -1 : ::mkdir(path, mode);
    };
    calls_.listFolder = [this](const char* path, std::vector<std::string>& names) {
        return Fail(listErrors) ? -1 : platform::ListFolder(path, names);
    };
}

// A leftover 0 counts as unused too, so a test also notices when fewer calls were made than it
// listed.
bool ScriptedFiles::AllUsed() const {
    for (const std::deque<int>* answers :
         {&openErrors, &readErrors, &writeErrors, &closeErrors, &fstatErrors, &fchmodErrors,
          &statErrors, &renameErrors, &unlinkErrors, &mkdirErrors, &listErrors}) {
        if (!answers->empty())
            return false;
    }
    return true;
}

}  // namespace testsupport
