// The hand-over seam: the reader thread runs an operation on the main thread and waits until it
// has finished. Production queues it into the Qt event loop; tests queue it to the test's thread.
#pragma once

#include <functional>
#include <memory>

namespace irc {

class HandOver {
  public:
    virtual ~HandOver() = default;

    // Runs op on the main thread while the caller waits. An exception that op raises is raised
    // again here. Returns false when op was not run because the main thread no longer takes
    // operations (its event loop is gone): the caller should stop handing over.
    virtual bool Run(const std::function<void()>& op) = 0;
};

// The hand-over through the Qt event loop of the application object. Called on the main thread
// itself, the operation runs at once.
std::shared_ptr<HandOver> MakeMainThreadHandOver();

}  // namespace irc
