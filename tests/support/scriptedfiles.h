// File calls scripted for tests, in front of the real ones: a test lists what the next calls of
// a kind answer (an error, or 0 to let the real call answer), limits how much a write takes, and
// reads afterwards which descriptors were left open.
#pragma once

#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/filecalls.h"

namespace testsupport {

class ScriptedFiles {
  public:
    // What the next calls of each kind answer, in turn: an errno value to fail with, or 0 to let
    // the real call answer. An empty list lets every call through.
    std::deque<int> openErrors;
    std::deque<int> readErrors;
    std::deque<int> writeErrors;
    std::deque<int> closeErrors;  // the descriptor is closed for real all the same
    std::deque<int> fstatErrors;
    std::deque<int> fchmodErrors;
    std::deque<int> statErrors;
    std::deque<int> renameErrors;
    std::deque<int> unlinkErrors;
    std::deque<int> mkdirErrors;
    std::deque<int> listErrors;
    std::size_t writeAtMost = 0;  // non-zero: a write takes no more bytes than this

    std::vector<std::size_t> written;  // the bytes each successful write took
    std::set<int> openDescriptors;     // opened and not closed yet
    int strayCloses = 0;               // closes of a descriptor that was not open

    ScriptedFiles();
    ScriptedFiles(const ScriptedFiles&) = delete;
    ScriptedFiles& operator=(const ScriptedFiles&) = delete;

    // The scripted calls; they stay valid as long as this object.
    const platform::FileCalls& Calls() const { return calls_; }
    // True when every scripted answer has been used.
    bool AllUsed() const;

  private:
    platform::FileCalls calls_;
};

}  // namespace testsupport
