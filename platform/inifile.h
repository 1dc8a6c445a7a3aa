// The profile's INI file: sections and keys found without regard to case, values trimmed and
// freed from one pair of enclosing quotes, at most 2047 characters; every read goes to the file
// (nothing is cached, unless the caller keeps the lines of one look); every write rewrites the
// whole file through a temporary file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/filecalls.h"

namespace platform {

class IniFile {
  public:
    // The calls must outlive the object.
    explicit IniFile(std::string path, const FileCalls& calls = SystemFileCalls());

    const std::string& Path() const { return path_; }

    // The value, or def when the file, the section or the key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // The file's lines as they are now, for several reads from one look at the file (none when
    // the file is missing or unreadable).
    std::vector<std::string> ReadLines() const;
    // ReadString on lines from ReadLines.
    static std::string ReadStringFrom(const std::vector<std::string>& lines,
                                      std::string_view section, std::string_view key,
                                      std::string_view def);

    // Replaces the key's value in place, or adds the key at the end of its section, or adds the
    // section with the key at the end of the file; creates the file. Raises UnableToWrite(path).
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

  private:
    std::string path_;
    const FileCalls* calls_;  // a pointer, so that the object can be assigned
};

}  // namespace platform
