// Byte-text files: the line rules of the knowledge files on reading, CR LF lines and checked
// calls on writing, and whole-file replacement through a temporary file.
#include "platform/textfile.h"

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/error.h"

namespace platform {
namespace {

constexpr char kEndOfFile = 26;  // Ctrl-Z, the old end-of-file mark of text files
// A writer's lines are written once this much has gathered.
constexpr std::size_t kWriteBufferSize = 65536;

int LastErrno() {
    return errno != 0 ? errno : EIO;
}

// Reads the next line from bytes at pos by the rules described at TextReader; false when the
// text has ended.
bool NextLine(std::string_view bytes, std::size_t& pos, bool& ended, std::string& line) {
    line.clear();
    if (ended || pos >= bytes.size() || bytes[pos] == kEndOfFile) {
        ended = true;
        return false;
    }
    bool cut = false;  // a Ctrl-Z inside the line ended it; skip to the line end
    while (pos < bytes.size()) {
        const char c = bytes[pos++];
        if (c == '\n') {
            break;
        }
        if (cut || c == '\r') {
            continue;
        }
        if (c == kEndOfFile) {
            cut = true;
            continue;
        }
        line.push_back(c);
    }
    return true;
}

}  // namespace

std::string FolderPrefix(std::string dir) {
    if (!dir.empty() && dir.back() != '/')
        dir.push_back('/');
    return dir;
}

std::string ReadFileBytes(const std::string& path, const FileCalls& calls) {
    const OpenFile file(calls, calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (file.Fd() < 0) {
        throw FromErrno(LastErrno());
    }
    std::string bytes;
    if (!ReadToEnd(calls, file.Fd(), bytes)) {
        throw FromErrno(LastErrno());
    }
    return bytes;
}

bool FileHolds(const std::string& path, std::string_view bytes, const FileCalls& calls) {
    const OpenFile file(calls, calls.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (file.Fd() < 0) {
        return false;
    }
    struct stat info {};
    bool same = calls.fstat(file.Fd(), &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<std::size_t>(info.st_size) == bytes.size();
    // One byte more than expected is asked for, so that a file grown since the size was taken
    // does not pass as equal.
    std::string content(bytes.size() + 1, '\0');
    std::size_t got = 0;
    while (same && got < content.size()) {
        const ssize_t n = ReadSome(calls, file.Fd(), content.data() + got, content.size() - got);
        if (n <= 0) {
            same = n == 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return same && got == bytes.size() && std::string_view(content.data(), got) == bytes;
}

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name for the temporary file that no other writer of this process or another one picks.
std::string TemporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return FolderOf(path) + ".~parlo-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(now % 1000000) + ".tmp";
}

}  // namespace

TextReader::TextReader(const std::string& path, const FileCalls& calls)
    : bytes_(ReadFileBytes(path, calls)) {}

bool TextReader::ReadLine(std::string& line) {
    return NextLine(bytes_, pos_, ended_, line);
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    bool ended = false;
    std::string line;
    while (NextLine(bytes, pos, ended, line)) {
        lines.push_back(line);
    }
    return lines;
}

TextWriter::TextWriter(const std::string& path, Mode mode, const FileCalls& calls) : calls_(calls) {
    const int ending = mode == Mode::Create ? O_TRUNC : O_APPEND;
    fd_ = calls_.open(path.c_str(), O_WRONLY | O_CREAT | ending | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        throw FromErrno(LastErrno());
    }
}

TextWriter::~TextWriter() {
    if (fd_ >= 0) {
        WriteAll(calls_, fd_, buffer_);
        calls_.close(fd_);
    }
}

void TextWriter::WriteLine(std::string_view line) {
    if (fd_ < 0) {
        throw FromErrno(EBADF);
    }
    buffer_.append(line).append("\r\n");
    if (buffer_.size() < kWriteBufferSize) {
        return;
    }
    const bool written = WriteAll(calls_, fd_, buffer_);
    buffer_.clear();
    if (!written) {
        throw FromErrno(LastErrno());
    }
}

void TextWriter::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    int err = WriteAll(calls_, fd, buffer_) ? 0 : LastErrno();
    buffer_.clear();
    if (calls_.close(fd) != 0 && err == 0) {
        err = LastErrno();
    }
    if (err != 0) {
        throw FromErrno(err);
    }
}

void AppendLine(const std::string& path, std::string_view line, const FileCalls& calls) {
    TextWriter writer(path, TextWriter::Mode::Append, calls);
    writer.WriteLine(line);
    writer.Close();
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, FileAccess access,
                         const FileCalls& calls) {
    // An existing file must be writable: a read-only file stays as it is, as it would with a
    // write in place. Its permissions carry over to the new file unless it is to be private.
    mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    bool keepMode = false;
    struct stat info {};
    if (calls.stat(path.c_str(), &info) == 0) {
        const OpenFile probe(calls, calls.open(path.c_str(), O_WRONLY | O_CLOEXEC, 0));
        if (probe.Fd() < 0) {
            throw FromErrno(LastErrno());
        }
        if (access == FileAccess::Inherited) {
            mode = info.st_mode & 07777;
            keepMode = true;
        }
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = TemporaryName(path);
        fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) {
            throw FromErrno(LastErrno());
        }
    }

    OpenFile file(calls, fd);
    int err = 0;
    if (keepMode && calls.fchmod(fd, mode) != 0) {
        err = LastErrno();
    }
    if (err == 0 && !WriteAll(calls, fd, bytes)) {
        err = LastErrno();
    }
    if (file.Close() != 0 && err == 0) {
        err = LastErrno();
    }
    if (err == 0 && calls.rename(temporary.c_str(), path.c_str()) != 0) {
        err = LastErrno();
    }
    if (err != 0) {
        calls.unlink(temporary.c_str());
        throw FromErrno(err);
    }
}

}  // namespace platform
