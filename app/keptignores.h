// The users the operator ignores, kept in the profile folder (PROFILES/NAME.ignored) so that a
// restart does not let them talk to the robot before their time is up. One line per user: the
// end as seconds since 1970 (UTC), a blank, the nick. Lines that do not read so are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filecalls.h"

namespace app {

struct KeptIgnore {
    std::string nick;
    std::int64_t untilSeconds = 0;  // since 1970, UTC
    bool operator==(const KeptIgnore&) const = default;
};

// BaseDir + "PROFILES/" + profile + ".ignored"
std::string KeptIgnoresPath(const std::string& baseDir, const std::string& profile);

// The entries of the file; none when it is missing. Raises platform::Error when it cannot be
// read.
std::vector<KeptIgnore> ReadKeptIgnores(
    const std::string& path, const platform::FileCalls& calls = platform::SystemFileCalls());
// Replaces the file with the entries (a crash leaves the old or the new one). Raises
// platform::Error when it cannot be written.
void WriteKeptIgnores(const std::string& path, const std::vector<KeptIgnore>& entries,
                      const platform::FileCalls& calls = platform::SystemFileCalls());

}  // namespace app
