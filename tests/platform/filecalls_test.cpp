// The file seam's one retry rule (an interrupted read or write is made again, a short write goes
// on with the rest, every other failure ends the call), the real folder listing, and the
// descriptor that closes itself once on every way out.
#include "platform/filecalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace {

using platform::FileCalls;
using testsupport::ScriptedFiles;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// One answer of a scripted read or write: an error, or the bytes a read gives (none: the end)
// or the number of bytes a write takes.
struct Answer {
    int error = 0;
    std::string bytes;
    std::size_t takes = 0;
};

// Calls whose reads and writes answer from a list; a call past its end fails the test.
struct AnsweringCalls {
    std::deque<Answer> answers;
    std::string written;  // what the writes took, in order
    int calls = 0;

    // The callbacks returned here hold a pointer to this object, so it has to stay alive and in
    // place for as long as they are used. Just read and write are replaced; the other members keep
    // what a default FileCalls gives them.
    FileCalls Calls() {
        FileCalls calls;
        // The descriptor argument is ignored, which is why the tests can pass the number 3 without
        // opening anything.
        calls.read = [this](int, void* buffer, std::size_t size) -> ssize_t {
            const Answer answer = Next();
            // Next has already put the scripted error into errno, so the callback only has to give
            // the -1 of a failed system call.
            if (answer.error != 0)
                return -1;
            // A read hands out no more than the buffer holds. The answer has been taken off the
            // list by then, so bytes beyond size would be lost rather than given by the next read;
            // scripted pieces have to be smaller than the reader's buffer.
            const std::size_t n = std::min(size, answer.bytes.size());
            answer.bytes.copy(static_cast<char*>(buffer), n);
            return static_cast<ssize_t>(n);
        };
        calls.write = [this](int, const void* data, std::size_t size) -> ssize_t {
            const Answer answer = Next();
            if (answer.error != 0)
                return -1;
            // A write cannot take more than it was offered. With "hello" and Takes(2), Takes(2),
            // Takes(1), the offers shrink from 5 to 3 to 1 bytes and written grows to "he",
            // "hell", "hello".
            const std::size_t n = std::min(size, answer.takes);
            written.append(static_cast<const char*>(data), n);
            return static_cast<ssize_t>(n);
        };
        return calls;
    }

  private:
    // Takes the front answer off the list and sets errno for it. The count goes up first, so a
    // call past the end of the script is counted too.
    Answer Next() {
        ++calls;
        // The surplus call answers EIO and not EINTR: an interruption would be tried again, and a
        // caller that retries would then loop forever on the empty list.
        if (answers.empty()) {
            ADD_FAILURE() << "a call more than scripted";
            errno = EIO;
            return {EIO, "", 0};
        }
        // This has to be a copy, because pop_front destroys the element that front refers to.
        Answer answer = answers.front();
        answers.pop_front();
        // A successful answer sets errno to 0, so an error code seen after the call under test
        // cannot be a leftover of an earlier interrupted call.
        errno = answer.error;
        return answer;
    }
};

Answer Fails(int error) {
    return {error, "", 0};
}
Answer Gives(std::string bytes) {
    return {0, std::move(bytes), 0};
}
Answer Takes(std::size_t count) {
    return {0, "", count};
}

// Each successful script ends in Gives(""), a read of 0 bytes, since that is how a file's end
// shows itself. A short piece such as "ab" is not the end, and the pieces are joined in order.
TEST(FileCalls, reading_to_the_end_makes_an_interrupted_read_again_and_stops_at_a_failure) {
    struct Case {
        const char* name;
        std::deque<Answer> answers;
        bool ok;
        std::string bytes;  // read when ok
        int error;          // errno when not ok
    };
    // In the case interrupted between pieces, five calls are made: "ab", EINTR, "c", EINTR, end.
    // The two interruptions add nothing and lose nothing, so the result is "abc". EAGAIN ends the
    // call at once, unlike EINTR.
    const Case cases[] = {
        {"an empty file", {Gives("")}, true, "", 0},
        {"one piece", {Gives("abc"), Gives("")}, true, "abc", 0},
        {"several pieces", {Gives("ab"), Gives("c"), Gives("de"), Gives("")}, true, "abcde", 0},
        {"interrupted before anything",
         {Fails(EINTR), Fails(EINTR), Gives("abc"), Gives("")},
         true,
         "abc",
         0},
        {"interrupted between pieces",
         {Gives("ab"), Fails(EINTR), Gives("c"), Fails(EINTR), Gives("")},
         true,
         "abc",
         0},
        {"a failing read", {Gives("ab"), Fails(EIO)}, false, "", EIO},
        {"a read that would block is a failure too", {Fails(EAGAIN)}, false, "", EAGAIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnsweringCalls system;
        system.answers = c.answers;
        std::string bytes;
        errno = 0;
        const bool ok = platform::ReadToEnd(system.Calls(), 3, bytes);
        EXPECT_EQ(ok, c.ok);
        // After a failure the content of bytes is left unchecked; a caller can rely on the result
        // and errno alone.
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes);
        } else {
            EXPECT_EQ(errno, c.error);
        }
        // An answer left over means the reading stopped too early, while a call too many fails
        // inside Next. Together they pin the exact number of system calls.
        EXPECT_TRUE(system.answers.empty()) << "answers left";
    }
}

// What counts here is that the second and later writes start where the last one stopped. Starting
// over would repeat bytes in written, and skipping would leave a gap.
TEST(FileCalls, writing_all_goes_on_after_short_and_interrupted_writes_and_stops_at_a_failure) {
    struct Case {
        const char* name;
        std::string bytes;
        std::deque<Answer> answers;
        bool ok;
        std::string written;
        int error;  // errno when not ok
    };
    // In the case interrupted after a short write, the first call takes "hel", two calls are
    // interrupted, and the last takes the remaining "lo".
    const Case cases[] = {
        {"nothing to write makes no call", "", {}, true, "", 0},
        {"all at once", "hello", {Takes(5)}, true, "hello", 0},
        {"short writes", "hello", {Takes(2), Takes(2), Takes(1)}, true, "hello", 0},
        {"one byte at a time", "abc", {Takes(1), Takes(1), Takes(1)}, true, "abc", 0},
        {"interrupted before anything", "hello", {Fails(EINTR), Takes(5)}, true, "hello", 0},
        {"interrupted after a short write",
         "hello",
         {Takes(3), Fails(EINTR), Fails(EINTR), Takes(2)},
         true,
         "hello",
         0},
        {"a full disk after a short write",
         "hello",
         {Takes(2), Fails(ENOSPC)},
         false,
         "he",
         ENOSPC},
        {"a write that would block is a failure too", "x", {Fails(EAGAIN)}, false, "", EAGAIN},
        {"a write that takes nothing is a failure, not an endless loop",
         "hello",
         {Takes(0)},
         false,
         "",
         EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnsweringCalls system;
        system.answers = c.answers;
        // The write that takes 0 bytes leaves errno at 0, as no system call failed. The EIO
        // expected for that case therefore has to be set by WriteAll itself.
        errno = 0;
        const bool ok = platform::WriteAll(system.Calls(), 3, c.bytes);
        EXPECT_EQ(ok, c.ok);
        // Checked on failure as well: bytes taken before the error stay written, such as the "he"
        // ahead of ENOSPC.
        EXPECT_EQ(system.written, c.written);
        if (!c.ok) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_TRUE(system.answers.empty()) << "answers left";
    }
}

TEST(FileCalls, a_single_read_is_made_again_only_when_interrupted) {
    AnsweringCalls system;
    // The first ReadSome uses up two answers, EINTR and "abc"; the second meets EIO and returns it
    // without another try. That makes the three calls counted at the end.
    system.answers = {Fails(EINTR), Gives("abc"), Fails(EIO)};
    const FileCalls calls = system.Calls();
    char buffer[8] = {};
    EXPECT_EQ(platform::ReadSome(calls, 3, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    errno = 0;
    EXPECT_EQ(platform::ReadSome(calls, 3, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(system.calls, 3);
}

TEST(FileCalls, the_kind_of_a_path_is_missing_when_the_system_cannot_tell) {
    TempFolder folder;
    WriteBytes(folder / "a.ini", "x");
    std::filesystem::create_directory(folder / "PROFILES");
    // The link shows that the question is about the target: link.ini has to count as a plain file
    // just like a.ini.
    std::filesystem::create_symlink(folder / "a.ini", folder / "link.ini");
    struct Case {
        const char* name;
        std::string path;
        // An error for the stat call to answer with, or 0 to let the real file system answer. With
        // EACCES a file that does exist is still reported as Missing.
        int statError;
        platform::PathKind kind;
        bool plainFile;
    };
    const Case cases[] = {
        {"a file", folder / "a.ini", 0, platform::PathKind::Other, true},
        {"a link to a file", folder / "link.ini", 0, platform::PathKind::Other, true},
        {"a folder", folder / "PROFILES", 0, platform::PathKind::Folder, false},
        {"nothing", folder / "b.ini", 0, platform::PathKind::Missing, false},
        {"the empty path", "", 0, platform::PathKind::Missing, false},
        {"a file the system will not tell about", folder / "a.ini", EACCES,
         platform::PathKind::Missing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each question gets its own ScriptedFiles, because a scripted error serves one call and
        // the second question would otherwise see the real file.
        for (const bool askPlain : {false, true}) {
            ScriptedFiles files;
            if (c.statError != 0)
                files.statErrors.push_back(c.statError);
            if (askPlain)
                EXPECT_EQ(platform::IsPlainFile(files.Calls(), c.path), c.plainFile);
            else
                EXPECT_EQ(platform::KindOf(files.Calls(), c.path), c.kind);
            // Shows that the scripted error was really met, so the answer came from the failing
            // stat and not from some other path.
            EXPECT_TRUE(files.AllUsed());
        }
    }
}

TEST(FileCalls, a_folder_lists_every_name_but_dot_and_dot_dot) {
    TempFolder folder;
    WriteBytes(folder / "b.ini", "");
    WriteBytes(folder / ".hidden.ini", "");
    // This name begins with two dots but is an ordinary file. A filter that looked at the prefix
    // instead of the whole name would drop it, and likewise .hidden.ini.
    WriteBytes(folder / "..ini", "");
    std::filesystem::create_directory(folder / "sub.ini");
    // The name already in the list has to survive: listFolder appends to what it is given and does
    // not clear it.
    std::vector<std::string> names{"kept"};
    ASSERT_EQ(platform::SystemFileCalls().listFolder(folder.Path().c_str(), names), 0);
    // A folder gives its entries in no fixed order, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"..ini", ".hidden.ini", "b.ini", "kept", "sub.ini"}));

    std::vector<std::string> none;
    errno = 0;
    EXPECT_EQ(platform::SystemFileCalls().listFolder((folder / "missing").c_str(), none), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(none.empty());
}

// The early close and the destructor both may close the descriptor; the scripted files count what
// is still open and any close of a descriptor that is not, so both a leak and a double close show
// up.
TEST(OpenFile, closes_its_descriptor_once_on_every_way_out) {
    struct Case {
        const char* name;
        bool closeEarly;
        int closeError;
        int expectedClose;  // what the early close answers
    };
    // Where closeEarly is false, expectedClose is not looked at, since a destructor has no result
    // to give.
    const Case cases[] = {
        {"left to its scope", false, 0, 0},
        {"closed early", true, 0, 0},
        {"an early close that fails", true, EIO, -1},
        {"a failing close on leaving the scope is not reported", false, EIO, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFiles files;
        if (c.closeError != 0)
            files.closeErrors.push_back(c.closeError);
        {
            platform::OpenFile file(files.Calls(),
                                    files.Calls().open("/dev/null", O_RDONLY | O_CLOEXEC, 0));
            ASSERT_GE(file.Fd(), 0);
            if (c.closeEarly) {
                errno = 0;
                EXPECT_EQ(file.Close(), c.expectedClose);
                if (c.closeError != 0) {
                    EXPECT_EQ(errno, c.closeError);
                }
                // The descriptor is given up even when the close failed. On Linux the number is
                // free again after such a failure, and closing it a second time could hit a file
                // opened since.
                EXPECT_EQ(file.Fd(), -1);
                EXPECT_EQ(file.Close(), 0) << "a second close does nothing";
            }
        }
        // Looked at after the inner scope has ended, so that the destructor has run in each case.
        EXPECT_TRUE(files.openDescriptors.empty());
        EXPECT_EQ(files.strayCloses, 0);
        EXPECT_TRUE(files.AllUsed());
    }
}

// A failed open gives -1, and a close of -1 would be counted as a stray one.
TEST(OpenFile, a_failed_open_is_never_closed) {
    ScriptedFiles files;
    { const platform::OpenFile file(files.Calls(), -1); }
    EXPECT_EQ(files.strayCloses, 0);
}

}  // namespace
