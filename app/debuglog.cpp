// The debug log and its rotation.
#include "app/debuglog.h"

#include <sys/stat.h>

#include "platform/textfile.h"

namespace app {
namespace {

// Appends a line to the log, first renaming the log aside when its size on disk shows that the
// line would not fit. The size is asked for afresh at each append, so nothing is remembered
// between calls.
constexpr std::uint64_t kLineEnd = 2;  // CR LF

}  // namespace

bool DebugLogRotates(std::uint64_t sizeBytes, std::uint64_t lineBytes, std::uint64_t limitBytes) {
    // With a limit of 1024, a log of 1000 bytes still takes a line of 22 (exactly 1024 with its
    // line end), but rotates before one of 23.
    return limitBytes > 0 && sizeBytes > 0 && sizeBytes + lineBytes + kLineEnd > limitBytes;
}

std::string DebugLogPath(const std::string& baseDir) {
    return baseDir + "Debug.log";
}

std::string OldDebugLogPath(const std::string& baseDir) {
    return baseDir + "Debug.log.1";
}

bool AppendDebugLine(const std::string& baseDir, std::string_view line, std::uint32_t limitKiB,
                     const FileWrites& writes) {
    const std::string path = DebugLogPath(baseDir);
    const platform::FileCalls& calls = writes.Calls();
    bool rotated = false;
    struct stat info {};
    // When stat fails, as it does before the first log exists, there is no rotation and the line
    // is still appended.
    if (limitKiB > 0 && calls.stat(path.c_str(), &info) == 0 &&
        DebugLogRotates(static_cast<std::uint64_t>(info.st_size), line.size(),
                        std::uint64_t{limitKiB} * 1024)) {
        // rename replaces the old copy in one step; when it fails the log simply grows on.
        rotated = calls.rename(path.c_str(), OldDebugLogPath(baseDir).c_str()) == 0;
    }
    // After a rename the path is free, so this line begins the new log. The result tells of the
    // rotation only, not of this write.
    writes.Attempt(path, [&] { platform::AppendLine(path, line, calls); });
    return rotated;
}

std::string DebugLogRotatedLine(const std::string& baseDir, std::uint32_t limitKiB) {
    return "*** " + DebugLogPath(baseDir) + " passed " + std::to_string(limitKiB) +
           " KiB: its lines so far are in " + OldDebugLogPath(baseDir) + ", a new one begins";
}

}  // namespace app
