// The INI reader and writer behind the profile files.
//
// The format read here: a line "[name]" opens the section "name"; a line "key=value" inside a
// section holds a setting; everything else, and every line before the first section, is ignored.
// Lines end in LF or CR LF. Names compare without regard to ASCII case; the first section and
// the first key of a name are the ones that count.
#include "platform/inifile.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/asciicase.h"
#include "platform/error.h"
#include "platform/textfile.h"

namespace platform {
namespace {

constexpr std::size_t kMaxValueLength = 2047;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The section name when the line opens a section.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    const auto close = line.find(']');
    return Trim(line.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;  // raw: untrimmed, quotes kept
};

std::optional<KeyLine> KeyLineOf(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{Trim(line.substr(0, equals)), line.substr(equals + 1)};
}

std::string CleanValue(std::string_view raw) {
    std::string_view value = Trim(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, kMaxValueLength));
}

// The file's lines without their line ends.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// Where a section lies in the file's lines: its header line and the line after its last line.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<std::string>& lines,
                                        std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        if (!name || !SameNameAscii(*name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionOf(lines[end])) {
            ++end;
        }
        return SectionRange{i, end};
    }
    return std::nullopt;
}

}  // namespace

IniFile::IniFile(std::string path, const FileCalls& calls)
    : path_(std::move(path)), calls_(&calls) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    return ReadStringFrom(ReadLines(), section, key, def);
}

std::vector<std::string> IniFile::ReadLines() const {
    try {
        return SplitLines(ReadFileBytes(path_, *calls_));
    } catch (const Error&) {
        return {};  // a missing or unreadable file reads as an empty one
    }
}

std::string IniFile::ReadStringFrom(const std::vector<std::string>& lines, std::string_view section,
                                    std::string_view key, std::string_view def) {
    const auto range = FindSection(lines, section);
    if (!range) {
        return std::string(def);
    }
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const auto keyLine = KeyLineOf(lines[i]);
        if (keyLine && SameNameAscii(keyLine->key, key)) {
            return CleanValue(keyLine->value);
        }
    }
    return std::string(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::vector<std::string> lines;
    try {
        lines = SplitLines(ReadFileBytes(path_, *calls_));
    } catch (const Error&) {
        // Only a missing file starts empty: rewriting a file we cannot read would throw away
        // every other setting in it, and so would a file the system cannot tell us about.
        struct stat info {};
        if (calls_->stat(path_.c_str(), &info) == 0 || errno != ENOENT) {
            throw UnableToWrite(path_);
        }
    }

    const auto range = FindSection(lines, section);
    if (!range) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::string(key) + "=" + std::string(value));
    } else {
        bool replaced = false;
        for (std::size_t i = range->header + 1; i < range->end && !replaced; ++i) {
            const auto keyLine = KeyLineOf(lines[i]);
            if (keyLine && SameNameAscii(keyLine->key, key)) {
                lines[i] = std::string(keyLine->key) + "=" + std::string(value);
                replaced = true;
            }
        }
        if (!replaced) {
            // After the section's last non-blank line, so that a blank line that separates it
            // from the next section stays in place.
            std::size_t insertAt = range->end;
            while (insertAt > range->header + 1 && Trim(lines[insertAt - 1]).empty()) {
                --insertAt;
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                         std::string(key) + "=" + std::string(value));
        }
    }

    std::string bytes;
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    try {
        WriteFileAtomically(path_, bytes, FileAccess::Inherited, *calls_);
    } catch (const Error&) {
        throw UnableToWrite(path_);
    }
}

}  // namespace platform
