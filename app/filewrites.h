// How the robot writes its own files (the logs and the users' memory): through the file layer's
// calls, with a place where a failed write is told instead of ending what the robot was doing.
// A full disk or an unwritable folder then costs a log line, never an answer.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "platform/filecalls.h"

namespace app {

class FileWrites {
  public:
    using Failed = std::function<void(const std::string& path, const std::string& reason)>;

    // Failed writes raise, as every file operation does. Not explicit: a function that takes
    // the writes takes plain file calls as well.
    FileWrites(const platform::FileCalls& calls = platform::SystemFileCalls())  // NOLINT
        : calls_(&calls) {}
    // Failed writes go to failed instead (when it is set).
    FileWrites(const platform::FileCalls& calls, Failed failed)
        : calls_(&calls), failed_(std::move(failed)) {}

    const platform::FileCalls& Calls() const { return *calls_; }

    // Runs write, which writes the file at path. A file error it raises goes to the place for
    // failed writes, or on to the caller when there is none.
    void Attempt(const std::string& path, const std::function<void()>& write) const;

  private:
    const platform::FileCalls* calls_;
    Failed failed_;
};

// The operator hears of a file that cannot be written once, not at every message.
class UnwritableFiles {
  public:
    // "*** Cannot write PATH: REASON (answers go on)" the first time, empty after that.
    std::string Note(const std::string& path, const std::string& reason);

  private:
    std::set<std::string> told_;
};

}  // namespace app
