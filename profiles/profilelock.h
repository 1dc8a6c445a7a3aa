// One robot per profile: a robot that goes online holds the profile's lock file
// (PROFILES/NAME.lock) until it goes offline or ends, and a second robot on the same profile, in
// a window or without one, is refused instead of answering beside the first with the same memory
// files and logs. The lock dies with its process, so a crash never leaves a profile locked.
#pragma once

#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/filecalls.h"
#include "platform/filelock.h"

namespace profiles {

// "Profile NAME is in use by process PID" (or "by another process" when the holder has not
// written its id yet).
class ProfileInUse : public platform::Error {
  public:
    ProfileInUse(const std::string& name, long pid);
};

// BaseDir + "PROFILES/" + name + ".lock"
std::string ProfileLockPath(const std::string& baseDir, const std::string& name);

// The process that holds the profile now, if any (pid 0: one that has not written its id yet).
std::optional<platform::FileLock::HeldBy> ProfileHolder(
    const std::string& baseDir, const std::string& name,
    const platform::FileCalls& calls = platform::SystemFileCalls());

// Takes the profile for this process (ownPid), making the profile folder when it is missing.
// Raises ProfileInUse when another robot holds it, platform::Error when the lock file cannot be
// made.
platform::FileLock TakeProfile(const std::string& baseDir, const std::string& name, long ownPid,
                               const platform::FileCalls& calls = platform::SystemFileCalls());

}  // namespace profiles
