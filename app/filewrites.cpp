// Writes that fail without ending the robot's answer.
#include "app/filewrites.h"

#include "platform/error.h"

namespace app {

// Runs a file write, routes its platform::Error to the handler if one is set, and words a failure
// once per path.
void FileWrites::Attempt(const std::string& path, const std::function<void()>& write) const {
    if (!failed_) {
        write();
        return;
    }
    try {
        write();
    } catch (const platform::Error& error) {
        failed_(path, error.what());
    }
}

std::string UnwritableFiles::Note(const std::string& path, const std::string& reason) {
    // insert reports false for a known path, even if the reason has changed.
    if (!told_.insert(path).second)
        return {};
    return "*** Cannot write " + path + ": " + reason + " (answers go on)";
}

}  // namespace app
