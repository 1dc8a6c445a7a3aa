// The debug log: every received line as it came, with its time, in BaseDir + "Debug.log". A robot
// left for weeks on a busy network must not fill its disk with it, so the log is rotated once it
// has passed a size: the file becomes "Debug.log.1" (the one before is dropped) and a new one is
// begun.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/filewrites.h"

namespace app {

// Whether a log of sizeBytes is rotated before a line of lineBytes is added: once the line would
// take it past limitBytes. A limit of 0 never rotates; neither does an empty log, however long
// its first line.
bool DebugLogRotates(std::uint64_t sizeBytes, std::uint64_t lineBytes, std::uint64_t limitBytes);

// BaseDir + "Debug.log" and the one kept before it.
std::string DebugLogPath(const std::string& baseDir);
std::string OldDebugLogPath(const std::string& baseDir);

// Appends line, rotating the log first when it would pass limitKiB KiB (0: no limit). Returns
// true when it rotated. A failure goes where writes tells; a failed rotation leaves the log as it
// was and the line is added to it.
bool AppendDebugLine(const std::string& baseDir, std::string_view line, std::uint32_t limitKiB,
                     const FileWrites& writes = {});

// The memo line of a rotation.
std::string DebugLogRotatedLine(const std::string& baseDir, std::uint32_t limitKiB);

}  // namespace app
