// An advisory lock on a file that says "this process uses what the file stands for". The kernel
// lets go of the lock when the process ends in any way, a crash or kill -9 too, so a lock never
// outlives its holder; the file itself stays and holds the holder's process id for whoever asks.
// The locks belong to one open of the file, not to the process: a second open in the same
// process sees the lock as taken, and closing it does not release the first.
#pragma once

#include <optional>
#include <string>

#include "platform/filecalls.h"

namespace platform {

class FileLock {
  public:
    // What stands in the way of a lock: the process holding it, or 0 when that process has not
    // written its id yet.
    struct HeldBy {
        long pid = 0;
    };

    // Takes the lock on path for the process ownPid, making the file when it is missing, and
    // writes ownPid into it. Nothing when another open holds it (heldBy then names the holder).
    // Raises platform::Error when the file cannot be opened or written.
    static std::optional<FileLock> TryTake(const std::string& path, long ownPid, HeldBy& heldBy,
                                           const FileCalls& calls = SystemFileCalls());
    // Who holds the lock on path, without taking it; nothing when nobody does or there is no file.
    static std::optional<HeldBy> Holder(const std::string& path,
                                        const FileCalls& calls = SystemFileCalls());

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();  // lets go of the lock

    const std::string& Path() const { return path_; }

  private:
    FileLock(const FileCalls& calls, std::string path, int fd)
        : calls_(&calls), path_(std::move(path)), fd_(fd) {}

    const FileCalls* calls_;
    std::string path_;
    int fd_ = -1;
};

}  // namespace platform
