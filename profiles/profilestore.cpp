// The profile folder on disk. The few system calls it makes stand together at the top, so that
// they can be routed through one replaceable seam without touching the rules below.
#include "profiles/profilestore.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/error.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"

namespace profiles {
namespace {

// --- the system calls -------------------------------------------------------------------------

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsNonDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Every entry's name, "." and ".." included; none when the folder cannot be opened.
std::vector<std::string> EntryNames(const std::string& dir) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), &::closedir);
    if (!handle) {
        return names;
    }
    while (const dirent* entry = ::readdir(handle.get())) {
        names.emplace_back(entry->d_name);
    }
    return names;
}

// A folder that exists already (or anything else of that name) is no failure here: whatever
// stands there, the file written into it next meets the error.
void MakeDirectory(const std::string& dir) {
    if (!IsDirectory(dir) && ::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        throw platform::FromErrno(errno);
    }
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

// --- the rules --------------------------------------------------------------------------------

constexpr std::string_view kExtension = ".ini";

bool EndsWithExtension(const std::string& name) {
    return name.size() >= kExtension.size() &&
           name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

}  // namespace

void CheckProfileName(const std::string& name) {
    if (name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        throw platform::Error("Invalid filename");
    }
}

std::string ProfileFolder(const std::string& baseDir) {
    return baseDir + "PROFILES";
}

std::vector<std::string> ListProfiles(const std::string& baseDir) {
    const std::string dir = ProfileFolder(baseDir);
    std::vector<std::string> profiles;
    if (!IsDirectory(dir)) {
        return profiles;
    }
    for (const std::string& entry : EntryNames(dir)) {
        if (EndsWithExtension(entry)) {
            profiles.push_back(entry.substr(0, entry.size() - kExtension.size()));
        }
    }
    std::sort(profiles.begin(), profiles.end());
    return profiles;
}

void MakeProfileFolder(const std::string& baseDir) {
    MakeDirectory(ProfileFolder(baseDir));
}

void CreateProfile(const std::string& baseDir, const std::string& name) {
    CheckProfileName(name);
    MakeProfileFolder(baseDir);
    platform::TextWriter file(ProfilePath(baseDir, name), platform::TextWriter::Mode::Create);
    file.Close();
}

bool ProfileExists(const std::string& baseDir, const std::string& name) {
    CheckProfileName(name);
    return IsNonDirectory(ProfilePath(baseDir, name));
}

void DeleteProfile(const std::string& baseDir, const std::string& name) {
    CheckProfileName(name);
    RemoveFile(ProfilePath(baseDir, name));
}

}  // namespace profiles
