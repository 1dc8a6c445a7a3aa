// Choosing and preparing the working folder.
#include "app/workingfolder.h"

#include <cstdlib>

#include "platform/error.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "parlom4t";
constexpr const char* kKnowledgeFiles[] = {"KeyWords.PM2", "Answers.PM2", "Reactions.PM2"};
// Copied when present: the short forms, read when there, and the authors' examples, which the
// checker reads beside the knowledge base (a default folder laid out before they existed lacks
// them).
constexpr const char* kOptionalKnowledgeFiles[] = {"Substitutions.PM2", "Examples.PM2"};

}  // namespace

std::optional<fs::path> InstalledDataDir(const fs::path& program) {
    const fs::path binDir = program.parent_path();
    if (binDir.filename() != "bin") {
        return std::nullopt;
    }
    const fs::path dataDir = binDir.parent_path() / "share" / kFolderName;
    std::error_code ignored;
    // The knowledge base decides: a folder of that name without it is nothing of ours.
    if (!fs::is_regular_file(dataDir / kKnowledgeFiles[0], ignored)) {
        return std::nullopt;
    }
    return dataDir;
}

fs::path UserDataDir(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is invalid and to be ignored; it would depend on where we start.
    if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute()) {
        return fs::path(xdgDataHome) / kFolderName;
    }
    if (home != nullptr && fs::path(home).is_absolute()) {
        return fs::path(home) / ".local" / "share" / kFolderName;
    }
    throw platform::Error("Neither XDG_DATA_HOME nor HOME names a folder for the robot's files");
}

void PrepareWorkingFolder(const fs::path& folder, const fs::path& defaults) {
    fs::create_directories(folder);
    for (const char* name : kKnowledgeFiles) {
        fs::copy_file(defaults / name, folder / name, fs::copy_options::skip_existing);
    }
    for (const char* name : kOptionalKnowledgeFiles) {
        std::error_code missing;
        if (fs::is_regular_file(defaults / name, missing)) {
            fs::copy_file(defaults / name, folder / name, fs::copy_options::skip_existing);
        }
    }
}

void EnterWorkingFolder() {
    const auto defaults = InstalledDataDir(fs::read_symlink("/proc/self/exe"));
    if (!defaults) {
        return;
    }
    const fs::path folder = UserDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    PrepareWorkingFolder(folder, *defaults);
    fs::current_path(folder);
}

std::string WorkingBaseDir() {
    return fs::current_path().string() + "/";
}

}  // namespace app
