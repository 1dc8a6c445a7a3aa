// The lock file: one holder at a time, its process id for whoever asks, and a lock that ends with
// its process, also when that process is killed.
#include "platform/filelock.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace {

using platform::FileLock;
using testsupport::TempFolder;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileLock, one_holder_at_a_time_named_to_the_others_and_free_again_once_it_lets_go) {
    TempFolder folder;
    const std::string path = folder / "robbie.lock";
    EXPECT_FALSE(FileLock::Holder(path)) << "no file: nobody holds it";

    FileLock::HeldBy heldBy;
    std::optional<FileLock> first = FileLock::TryTake(path, 1234, heldBy);
    ASSERT_TRUE(first);
    EXPECT_EQ(ReadAll(path), "1234\n");
    ASSERT_TRUE(FileLock::Holder(path));
    EXPECT_EQ(FileLock::Holder(path)->pid, 1234);

    // A second open, even in the same process, is refused and told who holds it; looking and
    // being refused leave the first lock in place.
    heldBy = {};
    EXPECT_FALSE(FileLock::TryTake(path, 99, heldBy));
    EXPECT_EQ(heldBy.pid, 1234);
    EXPECT_EQ(ReadAll(path), "1234\n") << "a refused take writes nothing";
    ASSERT_TRUE(FileLock::Holder(path));

    // Moved, the lock stays held; gone, it is free, and the next holder writes its own id over
    // a longer one.
    FileLock moved = std::move(*first);
    first.reset();
    EXPECT_TRUE(FileLock::Holder(path));
    { FileLock gone = std::move(moved); }
    EXPECT_FALSE(FileLock::Holder(path));
    std::optional<FileLock> second = FileLock::TryTake(path, 7, heldBy);
    ASSERT_TRUE(second);
    EXPECT_EQ(ReadAll(path), "7\n");
}

TEST(FileLock, failures_of_the_system_are_raised_and_leave_no_descriptor_open) {
    struct Case {
        const char* name;
        int openError;
        int lockError;
        int writeError;
    };
    const Case cases[] = {
        {"the file cannot be made", EACCES, 0, 0},
        {"the lock call fails otherwise than busy", 0, ENOLCK, 0},
        {"the id cannot be written", 0, 0, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        testsupport::ScriptedFiles files;
        files.openErrors = {c.openError};
        files.writeErrors = {c.writeError};
        platform::FileCalls calls = files.Calls();
        const int lockError = c.lockError;
        calls.lock = [lockError](int fd, int command, struct flock* lock) {
            if (lockError != 0) {
                errno = lockError;
                return -1;
            }
            return ::fcntl(fd, command, lock);
        };
        FileLock::HeldBy heldBy;
        EXPECT_THROW(FileLock::TryTake(folder / "robbie.lock", 1, heldBy, calls), platform::Error);
        EXPECT_TRUE(files.openDescriptors.empty());
        EXPECT_FALSE(FileLock::Holder(folder / "robbie.lock")) << "nothing stays locked";
    }
}

// A real process takes the lock and is killed without any chance to clean up: the kernel lets go
// of the lock, and the next robot takes it.
TEST(FileLock, ends_with_its_process_when_that_is_killed) {
    TempFolder folder;
    const std::string path = folder / "robbie.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child of a test program does nothing else.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const std::string pid = std::to_string(::getpid()) + "\n";
        const bool taken = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 &&
                           ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
        const char answer = taken ? 'y' : 'n';
        static_cast<void>(::write(ready[1], &answer, 1));
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    ASSERT_TRUE(FileLock::Holder(path));
    EXPECT_EQ(FileLock::Holder(path)->pid, child);
    FileLock::HeldBy heldBy;
    EXPECT_FALSE(FileLock::TryTake(path, ::getpid(), heldBy));
    EXPECT_EQ(heldBy.pid, child);

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_FALSE(FileLock::Holder(path)) << "the lock outlived its process";
    EXPECT_TRUE(FileLock::TryTake(path, ::getpid(), heldBy));
}

}  // namespace
