// A hand-over for tests: operations from reader threads wait in a queue until the test's own
// thread runs them with Pump(), so a test decides when received lines are processed and no Qt
// event loop is needed. Called on the pumping thread itself, an operation runs at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "irc/handover.h"

namespace testsupport {

using namespace std::chrono_literals;

class QueueHandOver : public irc::HandOver {
  public:
    QueueHandOver() : owner_(std::this_thread::get_id()) {}

    bool Run(const std::function<void()>& op) override;

    // Operations waiting to be run.
    std::size_t Pending();
    // Waits (without running anything) until at least `count` operations wait.
    bool WaitForPending(std::size_t count, std::chrono::milliseconds timeout = 5s);
    // Runs the operations queued now; returns how many ran.
    int RunPending();
    // Runs queued operations as they come until done() holds or the time is up; returns done().
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);
    // Runs queued operations as they come for the whole time.
    void PumpFor(std::chrono::milliseconds duration);
    // From now on operations are not run: waiting and later callers get false (the "event loop
    // is gone"). Call it when a test ends so that no reader waits forever.
    void Shutdown();

  private:
    struct Call {
        const std::function<void()>* op = nullptr;
        bool finished = false;
        bool ran = false;
        std::exception_ptr error;
    };

    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Call>> queue_;
    bool shutDown_ = false;
};

}  // namespace testsupport
