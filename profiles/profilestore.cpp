// The profile folder on disk. The few system calls it makes go through the file layer's seam,
// so tests can make them fail; they stand together at the top, apart from the rules below.
#include "profiles/profilestore.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/error.h"
#include "platform/filecalls.h"
#include "platform/textfile.h"
#include "profiles/profilefile.h"

namespace profiles {
namespace {

// --- the system calls, through the file layer's seam -------------------------------------------

bool IsDirectory(const platform::FileCalls& calls, const std::string& path) {
    return platform::KindOf(calls, path) == platform::PathKind::Folder;
}

bool IsNonDirectory(const platform::FileCalls& calls, const std::string& path) {
    return platform::KindOf(calls, path) == platform::PathKind::Other;
}

// Every entry's name; none when the folder cannot be opened.
std::vector<std::string> EntryNames(const platform::FileCalls& calls, const std::string& dir) {
    std::vector<std::string> names;
    calls.listFolder(dir.c_str(), names);
    return names;
}

// A folder that exists already (or anything else of that name) is no failure here: whatever
// stands there, the file written into it next meets the error.
void MakeDirectory(const platform::FileCalls& calls, const std::string& dir) {
    if (!IsDirectory(calls, dir) && calls.mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        throw platform::FromErrno(errno);
    }
}

void RemoveFile(const platform::FileCalls& calls, const std::string& path) {
    calls.unlink(path.c_str());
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

std::vector<std::string> ListProfiles(const std::string& baseDir,
                                      const platform::FileCalls& calls) {
    const std::string dir = ProfileFolder(baseDir);
    std::vector<std::string> profiles;
    if (!IsDirectory(calls, dir)) {
        return profiles;
    }
    for (const std::string& entry : EntryNames(calls, dir)) {
        if (EndsWithExtension(entry)) {
            profiles.push_back(entry.substr(0, entry.size() - kExtension.size()));
        }
    }
    std::sort(profiles.begin(), profiles.end());
    return profiles;
}

void MakeProfileFolder(const std::string& baseDir, const platform::FileCalls& calls) {
    MakeDirectory(calls, ProfileFolder(baseDir));
}

void CreateProfile(const std::string& baseDir, const std::string& name,
                   const platform::FileCalls& calls) {
    CheckProfileName(name);
    MakeProfileFolder(baseDir, calls);
    platform::TextWriter file(ProfilePath(baseDir, name), platform::TextWriter::Mode::Create,
                              calls);
    file.Close();
}

bool ProfileExists(const std::string& baseDir, const std::string& name,
                   const platform::FileCalls& calls) {
    CheckProfileName(name);
    return IsNonDirectory(calls, ProfilePath(baseDir, name));
}

void DeleteProfile(const std::string& baseDir, const std::string& name,
                   const platform::FileCalls& calls) {
    CheckProfileName(name);
    RemoveFile(calls, ProfilePath(baseDir, name));
}

}  // namespace profiles
