// Byte-text files: the line rules on reading, CR LF lines and checked calls on writing, and
// whole-file replacement; with scripted file calls, what each of them does when the system
// interrupts, shortens or refuses a call.
#include "platform/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <vector>

#include "tests/support/scriptedfiles.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::ReadBytes;
using testsupport::ScriptedFiles;
using testsupport::TempFolder;
using testsupport::WriteBytes;
using Lines = std::vector<std::string>;

struct LineCase {
    const char* name;
    std::string bytes;
    Lines expected;
};

const std::vector<LineCase>& LineCases() {
    static const std::vector<LineCase> cases = {
        {"empty", "", {}},
        {"single LF", "\n", {""}},
        {"LF ends lines", "a\nb\n", {"a", "b"}},
        {"CR LF ends lines", "a\r\nb\r\n", {"a", "b"}},
        {"mixed line ends", "a\r\nb\nc", {"a", "b", "c"}},
        {"last line without an end", "a\nlast", {"a", "last"}},
        {"blank lines stay", "a\n\n\nb", {"a", "", "", "b"}},
        {"a lone CR is dropped", "a\rb\nc", {"ab", "c"}},
        {"a CR at the very end is dropped", "a\r", {"a"}},
        {"a doubled CR before LF", "a\r\r\nb", {"a", "b"}},
        {"Ctrl-Z at a line start ends the file",
         "a\n\x1a"
         "b\nc\n",
         {"a"}},
        {"Ctrl-Z as the first byte gives nothing",
         "\x1a"
         "a\n",
         {}},
        {"Ctrl-Z inside a line ends that line", "5 = a\x1a;b\nnext\n", {"5 = a", "next"}},
        {"Ctrl-Z inside the last line",
         "a\x1a"
         "bc",
         {"a"}},
        {"a NUL byte is kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"high bytes are kept", "\xe4\xf6\xfc\n", {"\xe4\xf6\xfc"}},
        {"long line", std::string(100000, 'x') + "\n", {std::string(100000, 'x')}},
    };
    return cases;
}

TEST(SplitTextLines, follows_the_line_rules_of_the_knowledge_files) {
    for (const auto& c : LineCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::SplitTextLines(c.bytes), c.expected);
    }
}

TEST(TextReader, reads_a_file_by_the_same_line_rules) {
    TempFolder folder;
    for (const auto& c : LineCases()) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "file.PM2", c.bytes);
        platform::TextReader reader(folder / "file.PM2");
        Lines lines;
        std::string line;
        while (reader.ReadLine(line)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.expected);
        EXPECT_FALSE(reader.ReadLine(line)) << "the end stays the end";
    }
}

TEST(TextReader, a_missing_file_raises_file_not_found) {
    TempFolder folder;
    EXPECT_ERROR_MSG(platform::TextReader(folder / "KeyWords.PM2"), "File not found");
    EXPECT_ERROR_MSG(platform::ReadFileBytes(folder / "nothing"), "File not found");
}

TEST(TextReader, a_folder_cannot_be_read_as_a_file) {
    TempFolder folder;
    EXPECT_THROW(platform::TextReader reader(folder.Path()), platform::Error);
}

TEST(TextWriter, ends_every_line_with_CR_LF) {
    TempFolder folder;
    platform::TextWriter writer(folder / "out.log", platform::TextWriter::Mode::Create);
    writer.WriteLine("first");
    writer.WriteLine("");
    writer.WriteLine("with\ttab \xe4");
    writer.Close();
    writer.Close();  // a second close is harmless
    EXPECT_EQ(ReadBytes(folder / "out.log"), "first\r\n\r\nwith\ttab \xe4\r\n");
}

TEST(TextWriter, create_truncates_and_append_keeps_what_is_there) {
    const struct {
        const char* name;
        bool exists;
        platform::TextWriter::Mode mode;
        const char* expected;
    } cases[] = {
        {"create over an existing file", true, platform::TextWriter::Mode::Create, "new\r\n"},
        {"create a missing file", false, platform::TextWriter::Mode::Create, "new\r\n"},
        {"append to an existing file", true, platform::TextWriter::Mode::Append, "old\r\nnew\r\n"},
        {"append creates a missing file", false, platform::TextWriter::Mode::Append, "new\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.exists) {
            WriteBytes(folder / "f.log", "old\r\n");
        }
        platform::TextWriter writer(folder / "f.log", c.mode);
        writer.WriteLine("new");
        writer.Close();
        EXPECT_EQ(ReadBytes(folder / "f.log"), c.expected);
    }
}

TEST(TextWriter, opening_in_a_missing_folder_raises) {
    TempFolder folder;
    const std::string path = folder / "no-such-folder/f.log";
    EXPECT_ERROR_MSG(platform::TextWriter(path, platform::TextWriter::Mode::Create),
                     "File not found");
    EXPECT_ERROR_MSG(platform::TextWriter(path, platform::TextWriter::Mode::Append),
                     "File not found");
    EXPECT_ERROR_MSG(platform::AppendLine(path, "x"), "File not found");
}

TEST(TextWriter, a_full_device_raises_at_the_latest_on_close) {
    struct stat info {};
    if (::stat("/dev/full", &info) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    bool raised = false;
    try {
        platform::TextWriter writer("/dev/full", platform::TextWriter::Mode::Append);
        writer.WriteLine("x");
        writer.Close();
    } catch (const platform::Error& error) {
        raised = true;
        EXPECT_STREQ(error.what(), std::strerror(ENOSPC));
    }
    EXPECT_TRUE(raised);
}

TEST(AppendLine, adds_one_line_per_call_and_creates_the_file) {
    TempFolder folder;
    platform::AppendLine(folder / "Debug.log", "one");
    platform::AppendLine(folder / "Debug.log", "two");
    EXPECT_EQ(ReadBytes(folder / "Debug.log"), "one\r\ntwo\r\n");
}

TEST(FileHolds, is_true_only_for_a_plain_file_of_exactly_those_bytes) {
    enum Kind { File, NoFile, Folder };
    const std::string flags = "0\r\n1\r\n";
    const struct {
        const char* name;
        Kind kind;
        std::string content;
        std::string bytes;
        bool holds;
    } cases[] = {
        {"the same bytes", File, "0\r\n1\r\n", flags, true},
        {"empty file and empty bytes", File, "", "", true},
        {"one byte more in the file", File, "0\r\n1\r\n\n", flags, false},
        {"one byte less in the file", File, "0\r\n1\r", flags, false},
        {"one byte differs", File, "0\r\n0\r\n", flags, false},
        {"letter case counts", File, "A", "a", false},
        {"bytes after a NUL count", File, std::string("a\0b", 3), std::string("a\0c", 3), false},
        {"no file", NoFile, "", flags, false},
        {"no file and empty bytes", NoFile, "", "", false},
        {"a folder", Folder, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.kind == Folder)
            std::filesystem::create_directory(folder / "memory.PM2");
        else if (c.kind == File)
            WriteBytes(folder / "memory.PM2", c.content);
        EXPECT_EQ(platform::FileHolds(folder / "memory.PM2", c.bytes), c.holds);
    }
}

TEST(WriteFileAtomically, replaces_the_content_and_leaves_no_temporary_file) {
    const struct {
        const char* name;
        const char* before;  // nullptr: no file yet
        std::string bytes;
    } cases[] = {
        {"new file", nullptr, "0\r\n1\r\n"},
        {"longer file becomes shorter", "a long old content\r\n", "x"},
        {"shorter file becomes longer", "x", std::string(70000, 'y')},
        {"empty content", "old", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.before != nullptr) {
            WriteBytes(folder / "memory.PM2", c.before);
        }
        platform::WriteFileAtomically(folder / "memory.PM2", c.bytes);
        EXPECT_EQ(ReadBytes(folder / "memory.PM2"), c.bytes);
        EXPECT_EQ(folder.Entries(), Lines{"memory.PM2"});
    }
}

TEST(WriteFileAtomically, keeps_the_permissions_of_the_file_it_replaces) {
    TempFolder folder;
    WriteBytes(folder / "p.ini", "old");
    ASSERT_EQ(::chmod((folder / "p.ini").c_str(), 0640), 0);
    platform::WriteFileAtomically(folder / "p.ini", "new");
    struct stat info {};
    ASSERT_EQ(::stat((folder / "p.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, raises_in_a_missing_folder_and_leaves_nothing_behind) {
    TempFolder folder;
    EXPECT_ERROR_MSG(platform::WriteFileAtomically(folder / "missing/memory.PM2", "x"),
                     "File not found");
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(WriteFileAtomically, raises_when_the_target_is_a_folder_and_cleans_up) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "memory.PM2");
    EXPECT_THROW(platform::WriteFileAtomically(folder / "memory.PM2", "x"), platform::Error);
    EXPECT_EQ(folder.Entries(), Lines{"memory.PM2"});
}

// One kind of call and what its next calls answer (0: the real call answers).
struct Script {
    std::deque<int> ScriptedFiles::*calls = nullptr;
    std::deque<int> answers;
};

void Apply(ScriptedFiles& files, const Script& script) {
    if (script.calls != nullptr)
        files.*script.calls = script.answers;
}

// The text the call raised, or "" when it raised nothing.
template <typename Call>
std::string ErrorOf(const Call& call) {
    try {
        call();
    } catch (const platform::Error& error) {
        return error.what();
    }
    return {};
}

TEST(WriteFileAtomically, a_failing_step_leaves_the_old_file_and_no_temporary_file) {
    struct Case {
        const char* name;
        Script script;
        std::size_t writeAtMost;
        std::string error;  // empty: the new bytes are written
    };
    // Over an existing file the calls come in this order: stat, open (to check that the file
    // may be written), close, open (the temporary file), fchmod, write..., close, rename.
    const std::deque<int> everyNameTaken(101, EEXIST);
    std::deque<int> afterCheck{0};
    afterCheck.insert(afterCheck.end(), everyNameTaken.begin(), everyNameTaken.end());
    const Case cases[] = {
        {"an interrupted write", {&ScriptedFiles::writeErrors, {EINTR, EINTR}}, 0, ""},
        {"short writes", {}, 7, ""},
        {"a taken temporary name is passed over",
         {&ScriptedFiles::openErrors, {0, EEXIST, EEXIST}},
         0,
         ""},
        {"the file may not be written", {&ScriptedFiles::openErrors, {EACCES}}, 0, "Access denied"},
        {"the temporary file cannot be made",
         {&ScriptedFiles::openErrors, {0, ENOSPC}},
         0,
         std::strerror(ENOSPC)},
        {"every temporary name is taken",
         {&ScriptedFiles::openErrors, afterCheck},
         0,
         std::strerror(EEXIST)},
        {"the permissions cannot be carried over",
         {&ScriptedFiles::fchmodErrors, {EPERM}},
         0,
         "Access denied"},
        {"the disk is full", {&ScriptedFiles::writeErrors, {ENOSPC}}, 0, std::strerror(ENOSPC)},
        {"the disk fills after a short write",
         {&ScriptedFiles::writeErrors, {0, ENOSPC}},
         2,
         std::strerror(ENOSPC)},
        {"closing the temporary file fails",
         {&ScriptedFiles::closeErrors, {0, EIO}},
         0,
         std::strerror(EIO)},
        {"the rename fails", {&ScriptedFiles::renameErrors, {EBUSY}}, 0, std::strerror(EBUSY)},
        {"the rename finds no folder",
         {&ScriptedFiles::renameErrors, {ENOENT}},
         0,
         "File not found"},
    };
    const std::string bytes = "0\r\n1\r\n0\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteBytes(folder / "memory.PM2", "old");
        ScriptedFiles files;
        Apply(files, c.script);
        files.writeAtMost = c.writeAtMost;
        EXPECT_EQ(ErrorOf([&] {
                      platform::WriteFileAtomically(folder / "memory.PM2", bytes,
                                                    platform::FileAccess::Inherited, files.Calls());
                  }),
                  c.error);
        EXPECT_EQ(ReadBytes(folder / "memory.PM2"), c.error.empty() ? bytes : "old");
        EXPECT_EQ(folder.Entries(), Lines{"memory.PM2"});
        EXPECT_TRUE(files.AllUsed());
        EXPECT_TRUE(files.openDescriptors.empty());
        EXPECT_EQ(files.strayCloses, 0);
        if (c.writeAtMost > 0) {
            EXPECT_EQ(files.written.front(), std::min(c.writeAtMost, bytes.size()));
        }
    }
}

TEST(TextWriter, a_failing_call_raises_its_text_and_the_descriptor_is_closed) {
    enum Step { atOpen, atClose };
    struct Case {
        const char* name;
        Script script;
        std::size_t writeAtMost;
        Step raisedBy;
        std::string error;  // empty: the lines are written
    };
    const Case cases[] = {
        {"an interrupted write", {&ScriptedFiles::writeErrors, {EINTR}}, 0, atClose, ""},
        {"short writes", {}, 3, atClose, ""},
        {"the open is refused", {&ScriptedFiles::openErrors, {EACCES}}, 0, atOpen, "Access denied"},
        {"the folder is missing",
         {&ScriptedFiles::openErrors, {ENOENT}},
         0,
         atOpen,
         "File not found"},
        {"the disk is full",
         {&ScriptedFiles::writeErrors, {ENOSPC}},
         0,
         atClose,
         std::strerror(ENOSPC)},
        {"the close fails", {&ScriptedFiles::closeErrors, {EIO}}, 0, atClose, std::strerror(EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ScriptedFiles files;
        Apply(files, c.script);
        files.writeAtMost = c.writeAtMost;
        std::string openError;
        std::string closeError;
        try {
            platform::TextWriter writer(folder / "out.log", platform::TextWriter::Mode::Append,
                                        files.Calls());
            writer.WriteLine("one");
            writer.WriteLine("two");
            closeError = ErrorOf([&] { writer.Close(); });
            EXPECT_FALSE(writer.IsOpen());
        } catch (const platform::Error& error) {
            openError = error.what();
        }
        EXPECT_EQ(c.raisedBy == atOpen ? openError : closeError, c.error);
        EXPECT_EQ(c.raisedBy == atOpen ? closeError : openError, "");
        if (c.error.empty()) {
            EXPECT_EQ(ReadBytes(folder / "out.log"), "one\r\ntwo\r\n");
        }
        EXPECT_TRUE(files.AllUsed());
        EXPECT_TRUE(files.openDescriptors.empty());
        EXPECT_EQ(files.strayCloses, 0);
    }
}

TEST(TextWriter, lines_are_written_before_the_close_once_enough_have_gathered) {
    TempFolder folder;
    ScriptedFiles files;
    platform::TextWriter writer(folder / "out.log", platform::TextWriter::Mode::Create,
                                files.Calls());
    const std::string line(98, 'x');  // 100 bytes with CR LF
    for (int i = 0; i < 1000; ++i) {
        writer.WriteLine(line);
    }
    const std::string early = ReadBytes(folder / "out.log");
    EXPECT_FALSE(early.empty()) << "100000 bytes held back until the close";
    EXPECT_EQ(early.size() % 100, 0u) << "whole lines only";
    EXPECT_EQ(early.find_first_not_of(std::string("x\r\n")), std::string::npos);
    // A write that fails on the way is raised by the line that filled the buffer.
    files.writeErrors.push_back(ENOSPC);
    EXPECT_ERROR_MSG(for (int i = 0; i < 1000; ++i) writer.WriteLine(line), std::strerror(ENOSPC));
    EXPECT_TRUE(files.AllUsed());
}

TEST(TextWriter, a_writer_left_open_writes_its_lines_and_closes_when_it_goes) {
    TempFolder folder;
    ScriptedFiles files;
    {
        platform::TextWriter writer(folder / "out.log", platform::TextWriter::Mode::Create,
                                    files.Calls());
        writer.WriteLine("kept");
    }
    EXPECT_EQ(ReadBytes(folder / "out.log"), "kept\r\n");
    EXPECT_TRUE(files.openDescriptors.empty());
}

TEST(ReadFileBytes, an_interrupted_read_is_made_again_and_a_failure_raises_its_text) {
    struct Case {
        const char* name;
        Script script;
        std::string error;  // empty: the bytes are read
    };
    const Case cases[] = {
        {"interrupted reads", {&ScriptedFiles::readErrors, {EINTR, 0, EINTR}}, ""},
        {"the open is refused", {&ScriptedFiles::openErrors, {EACCES}}, "Access denied"},
        {"too many open files", {&ScriptedFiles::openErrors, {EMFILE}}, std::strerror(EMFILE)},
        {"a failing read", {&ScriptedFiles::readErrors, {EIO}}, std::strerror(EIO)},
        {"a read failing after the first piece",
         {&ScriptedFiles::readErrors, {0, EIO}},
         std::strerror(EIO)},
    };
    const std::string bytes = std::string(70000, 'a') + "\r\nlast";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteBytes(folder / "KeyWords.PM2", bytes);
        ScriptedFiles files;
        Apply(files, c.script);
        std::string read;
        EXPECT_EQ(ErrorOf([&] {
                      read = platform::ReadFileBytes(folder / "KeyWords.PM2", files.Calls());
                  }),
                  c.error);
        if (c.error.empty()) {
            EXPECT_EQ(read, bytes);
            platform::TextReader reader(folder / "KeyWords.PM2", files.Calls());
            std::string line;
            ASSERT_TRUE(reader.ReadLine(line));
            ASSERT_TRUE(reader.ReadLine(line));
            EXPECT_EQ(line, "last");
        }
        EXPECT_TRUE(files.AllUsed());
        EXPECT_TRUE(files.openDescriptors.empty());
    }
}

TEST(FileHolds, a_file_that_cannot_be_read_to_the_end_does_not_hold_the_bytes) {
    struct Case {
        const char* name;
        Script script;
        bool holds;
    };
    const Case cases[] = {
        {"interrupted reads", {&ScriptedFiles::readErrors, {EINTR, EINTR}}, true},
        {"the open is refused", {&ScriptedFiles::openErrors, {EACCES}}, false},
        {"the size cannot be told", {&ScriptedFiles::fstatErrors, {EIO}}, false},
        {"a failing read", {&ScriptedFiles::readErrors, {EIO}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteBytes(folder / "memory.PM2", "0\r\n1\r\n");
        ScriptedFiles files;
        Apply(files, c.script);
        EXPECT_EQ(platform::FileHolds(folder / "memory.PM2", "0\r\n1\r\n", files.Calls()), c.holds);
        EXPECT_TRUE(files.AllUsed());
        EXPECT_TRUE(files.openDescriptors.empty());
    }
}

}  // namespace
