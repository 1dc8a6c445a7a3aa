// The queue is run only on the test's thread; callers sleep until their operation is finished.
#include "tests/support/queuehandover.h"

namespace testsupport {

// Lets other threads have operations carried out on the owner's thread. Run queues a call and
// sleeps on changed_ until it is finished, while RunPending, on its own or through PumpUntil,
// takes calls in order and executes them. An exception from an operation is rethrown in the thread
// that asked for it. After Shutdown, waiting and later calls from other threads return false
// without being run.
bool QueueHandOver::Run(const std::function<void()>& op) {
    if (std::this_thread::get_id() == owner_) {
        op();
        return true;
    }
    auto call = std::make_shared<Call>();
    // A plain pointer is enough, because the caller does not return before the call is finished.
    call->op = &op;
    std::unique_lock lock(mutex_);
    if (shutDown_)
        return false;
    queue_.push_back(call);
    changed_.notify_all();
    changed_.wait(lock, [&] { return call->finished; });
    if (!call->ran)
        return false;
    if (call->error)
        std::rethrow_exception(call->error);
    return true;
}

std::size_t QueueHandOver::Pending() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool QueueHandOver::WaitForPending(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return queue_.size() >= count; });
}

int QueueHandOver::RunPending() {
    int count = 0;
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty() || shutDown_)
                return count;
            // Taken out under the lock but executed without it, so an operation may itself use
            // this queue and other threads can add calls meanwhile.
            call = queue_.front();
            queue_.pop_front();
        }
        try {
            (*call->op)();
        } catch (...) {
            call->error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // ran tells an executed call from one that Shutdown only marked as finished.
            call->ran = true;
            call->finished = true;
        }
        changed_.notify_all();
        ++count;
    }
}

bool QueueHandOver::PumpUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        RunPending();
        if (done())
            return true;
        std::unique_lock lock(mutex_);
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // Wake for a new operation, or look at done() again after a short while.
        changed_.wait_for(lock, 5ms, [&] { return !queue_.empty(); });
    }
    // One last round for calls queued since the previous one, and done() then decides the result
    // even though time is up.
    RunPending();
    return done();
}

void QueueHandOver::PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

void QueueHandOver::Shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    // Releases the sleeping callers; each still holds its own Call, so clearing the queue does not
    // destroy it under them.
    for (auto& call : queue_)
        call->finished = true;
    queue_.clear();
    changed_.notify_all();
}

}  // namespace testsupport
