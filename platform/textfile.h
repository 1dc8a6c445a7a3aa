// Byte-text files: reading lines by the knowledge-file rules and checked writing of CR LF lines.
// Every failed open, read, write or close raises platform::Error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
    explicit TextReader(const std::string& path);  // raises FileNotFound() for a missing file
    bool ReadLine(std::string& line);              // false at the end of the file
  private:
    std::string bytes_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

// The whole file's bytes; raises FileNotFound() for a missing file, FromErrno otherwise.
std::string ReadFileBytes(const std::string& path);

// True when path is a plain file holding exactly bytes. Any failure to tell (no file, no right
// to read it) gives false: a caller that then writes the file meets the error there.
bool FileHolds(const std::string& path, std::string_view bytes);

// Splits bytes into lines by the rules of TextReader (for tests and in-memory use).
std::vector<std::string> SplitTextLines(std::string_view bytes);

// A file written line by line, every line ended by CR LF.
class TextWriter {
  public:
    enum class Mode { Create, Append };  // Create truncates; Append creates a missing file
    TextWriter(const std::string& path, Mode mode);
    ~TextWriter();  // closes without raising when Close was not called
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void WriteLine(std::string_view line);
    void Close();  // raises when the close fails; safe to call twice
    bool IsOpen() const { return file_ != nullptr; }

  private:
    std::FILE* file_ = nullptr;
};

// Appends one line (with CR LF) to a file, creating it when missing.
void AppendLine(const std::string& path, std::string_view line);

// Replaces the file's content with bytes through a temporary file in the same folder and a
// rename, so that a crash leaves the old or the new file, never a truncated one.
// Who may read the file written by WriteFileAtomically.
enum class FileAccess {
    Inherited,  // an existing file's permissions carry over; a new file gets the usual ones
    OwnerOnly,  // mode 0600 from the moment the file exists, whatever the old file had
};

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         FileAccess access = FileAccess::Inherited);

}  // namespace platform
