// Byte-text files: reading lines by the knowledge-file rules and checked writing of CR LF lines.
// Every failed open, read, write or close raises platform::Error. The system calls go through
// the file seam; tests pass scripted calls as the last argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/filecalls.h"

namespace platform {

// dir with a "/" at its end, ready to have a file name appended; the empty text (the current
// folder) stays empty.
std::string FolderPrefix(std::string dir);

// Reads a whole file at open and hands out its lines:
// a line ends at LF or CR LF; a CR not followed by LF is dropped; a byte 26 at the start of a
// line ends the file; a byte 26 inside a line ends that line (the rest up to its line end is
// skipped); the last line needs no line end.
class TextReader {
  public:
    // Raises FileNotFound() for a missing file.
    explicit TextReader(const std::string& path, const FileCalls& calls = SystemFileCalls());
    bool ReadLine(std::string& line);  // false at the end of the file
  private:
    std::string bytes_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

// The whole file's bytes; raises FileNotFound() for a missing file, FromErrno otherwise.
std::string ReadFileBytes(const std::string& path, const FileCalls& calls = SystemFileCalls());

// True when path is a plain file holding exactly bytes. Any failure to tell (no file, no right
// to read it) gives false: a caller that then writes the file meets the error there.
bool FileHolds(const std::string& path, std::string_view bytes,
               const FileCalls& calls = SystemFileCalls());

// Splits bytes into lines by the rules of TextReader (for tests and in-memory use).
std::vector<std::string> SplitTextLines(std::string_view bytes);

// A file written line by line, every line ended by CR LF. Lines gather in a buffer that is
// written when it is full and at the close, so a failed write may be raised by Close. The calls
// must outlive the writer.
class TextWriter {
  public:
    enum class Mode { Create, Append };  // Create truncates; Append creates a missing file
    TextWriter(const std::string& path, Mode mode, const FileCalls& calls = SystemFileCalls());
    ~TextWriter();  // writes and closes without raising when Close was not called
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void WriteLine(std::string_view line);
    void Close();  // raises when the last write or the close fails; safe to call twice
    bool IsOpen() const { return fd_ >= 0; }

  private:
    const FileCalls& calls_;
    int fd_ = -1;
    std::string buffer_;
};

// Appends one line (with CR LF) to a file, creating it when missing.
void AppendLine(const std::string& path, std::string_view line,
                const FileCalls& calls = SystemFileCalls());

// Who may read the file written by WriteFileAtomically.
enum class FileAccess {
    Inherited,  // an existing file's permissions carry over; a new file gets the usual ones
    OwnerOnly,  // mode 0600 from the moment the file exists, whatever the old file had
};

// Replaces the file's content with bytes through a temporary file in the same folder and a
// rename, so that a crash leaves the old or the new file, never a truncated one. On a failure
// the temporary file is removed and the old file stays as it was.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         FileAccess access = FileAccess::Inherited,
                         const FileCalls& calls = SystemFileCalls());

}  // namespace platform
