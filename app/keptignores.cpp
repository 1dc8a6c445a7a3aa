// The kept ignores as lines of text.
#include "app/keptignores.h"

#include <charconv>

#include "platform/error.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"

namespace app {

// Stores ignores as text lines and reads them back, skipping malformed lines instead of failing.
// Neither direction checks whether an end time has passed; that is left to the caller.
std::string KeptIgnoresPath(const std::string& baseDir, const std::string& profile) {
    return profiles::ProfileFolder(baseDir) + "/" + profile + ".ignored";
}

std::vector<KeptIgnore> ReadKeptIgnores(const std::string& path, const platform::FileCalls& calls) {
    if (platform::KindOf(calls, path) == platform::PathKind::Missing)
        return {};
    const std::string bytes = platform::ReadFileBytes(path, calls);
    std::vector<KeptIgnore> entries;
    for (const std::string& line : platform::SplitTextLines(bytes)) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos || blank + 1 >= line.size())
            continue;
        KeptIgnore entry;
        const auto [end, error] =
            std::from_chars(line.data(), line.data() + blank, entry.untilSeconds);
        // from_chars stops without an error at the first character that is no digit, so the end is
        // checked too: "12x ann" yields 12 but stops at the x, and is skipped.
        if (error != std::errc() || end != line.data() + blank)
            continue;
        // Only the first blank separates; later ones stay in the nick.
        entry.nick = line.substr(blank + 1);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void WriteKeptIgnores(const std::string& path, const std::vector<KeptIgnore>& entries,
                      const platform::FileCalls& calls) {
    std::string bytes;
    // With no entries the file is still replaced, by an empty one.
    for (const KeptIgnore& entry : entries)
        bytes += std::to_string(entry.untilSeconds) + " " + entry.nick + "\r\n";
    platform::WriteFileAtomically(path, bytes, platform::FileAccess::Inherited, calls);
}

}  // namespace app
