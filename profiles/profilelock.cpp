// The profile's lock file beside its settings.
#include "profiles/profilelock.h"

#include "profiles/profilefile.h"
#include "profiles/profilestore.h"

namespace profiles {
namespace {

// Ties a profile name to a lock file in the profile folder, so that callers can see who holds the
// profile or take it themselves. ProfileHolder only asks, while TakeProfile acquires the lock and
// hands it to the caller or throws ProfileInUse.
std::string InUseText(const std::string& name, long pid) {
    return "Profile " + name + " is in use by " +
           (pid > 0 ? "process " + std::to_string(pid) : std::string("another process"));
}

}  // namespace

ProfileInUse::ProfileInUse(const std::string& name, long pid)
    : platform::Error(InUseText(name, pid)) {}

std::string ProfileLockPath(const std::string& baseDir, const std::string& name) {
    return ProfileFolder(baseDir) + "/" + name + ".lock";
}

std::optional<platform::FileLock::HeldBy> ProfileHolder(const std::string& baseDir,
                                                        const std::string& name,
                                                        const platform::FileCalls& calls) {
    // The name becomes part of the lock's path, so one holding "/" must be refused before the path
    // is built.
    CheckProfileName(name);
    return platform::FileLock::Holder(ProfileLockPath(baseDir, name), calls);
}

platform::FileLock TakeProfile(const std::string& baseDir, const std::string& name, long ownPid,
                               const platform::FileCalls& calls) {
    CheckProfileName(name);
    MakeProfileFolder(baseDir, calls);
    platform::FileLock::HeldBy heldBy;
    std::optional<platform::FileLock> lock =
        platform::FileLock::TryTake(ProfileLockPath(baseDir, name), ownPid, heldBy, calls);
    if (!lock)
        throw ProfileInUse(name, heldBy.pid);
    // *lock is an lvalue, so the explicit move is what passes ownership of the lock to the caller.
    return std::move(*lock);
}

}  // namespace profiles
