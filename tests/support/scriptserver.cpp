// Starting and stopping a shared test server through its scripts.
#include "tests/support/scriptserver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testsupport {

// A variable that is set but empty counts as not set. The check takes an error code, so a folder
// that cannot be examined gives an empty result instead of an exception.
std::string ScriptServer::ScriptsDir() {
    const char* chosen = std::getenv("PARLO_SERVERS_DIR");
    const std::string dir = chosen != nullptr && *chosen != '\0'
                                ? std::string(chosen)
                                : std::string(PARLO_PROJECT_DIR) + "/../shared/servers";
    std::error_code ignored;
    return std::filesystem::is_directory(dir, ignored) ? dir : std::string();
}

// An empty path asks about the scripts' folder alone, which is how the constructor gets its
// message when that folder is missing.
std::string ScriptServer::Missing(const std::string& path) {
    const std::string dir = ScriptsDir();
    if (dir.empty())
        return "the shared test servers are not here (../shared/servers beside the project)";
    std::error_code ignored;
    if (!std::filesystem::exists(dir + "/" + path, ignored))
        return dir + "/" + path + " is missing";
    return {};
}

ScriptServer::ScriptServer(std::string name, std::vector<int> ports,
                           std::vector<EnvironmentVariable> environment)
    : name_(std::move(name)) {
    const std::string scripts = ScriptsDir();
    if (scripts.empty()) {
        error_ = Missing("");
        return;
    }
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/parlo-server.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        error_ = "cannot create a temporary folder";
        return;
    }
    // Set only once the folder exists: the destructor takes an empty dir_ to mean there is nothing
    // to clean up.
    dir_ = pattern;
    ::chmod(dir_.c_str(), 0755);  // the servers run as another user
    std::vector<std::string> args{scripts + "/start-" + name_ + ".sh"};
    // The folder follows the first port, so ports 7001 and 7002 give "7001 DIR 7002".
    for (std::size_t i = 0; i < ports.size(); ++i) {
        args.push_back(std::to_string(ports[i]));
        if (i == 0)
            args.push_back(dir_);
    }
    const ProgramResult started = RunProgram("/bin/bash", args, dir_, "", environment);
    started_ = started.exitStatus == 0;
    if (!started_)
        error_ = "start-" + name_ + ".sh failed: " + started.out + started.err;
}

ScriptServer::~ScriptServer() {
    if (dir_.empty())
        return;
    // The stop script is given the folder, so it runs before the removal. After a failed start it
    // is skipped, but the folder still goes.
    if (started_)
        RunProgram("/bin/bash", {ScriptsDir() + "/stop-" + name_ + ".sh", dir_}, "/tmp");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

}  // namespace testsupport
