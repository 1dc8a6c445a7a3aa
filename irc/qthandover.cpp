// The hand-over through the Qt event loop: a blocking queued call into the application object,
// which lives in the main thread. The application object is the context (not an object of ours),
// so no QObject of ours has to outlive a reader that may still be waiting. Beside it, the wait of
// an opening connection: a nested event loop that the opening's report ends.
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "irc/connection.h"
#include "irc/handover.h"

namespace irc {

namespace {

class QtHandOver : public HandOver {
  public:
    bool Run(const std::function<void()>& op) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr)
            return false;
        if (QThread::currentThread() == app->thread()) {
            op();
            return true;
        }
        // The call's state lives on the heap: if the event is discarded unrun (the application
        // is going away), Qt still releases the waiting caller, and ran stays false.
        struct Call {
            bool ran = false;
            std::exception_ptr error;
        };
        auto call = std::make_shared<Call>();
        const bool queued = QMetaObject::invokeMethod(
            app,
            [call, &op] {
                call->ran = true;
                try {
                    op();
                } catch (...) {
                    call->error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (!queued || !call->ran)
            return false;
        if (call->error)
            std::rethrow_exception(call->error);
        return true;
    }
};

class EventLoopWait : public OpenWait {
  public:
    void Wait() override {
        if (QCoreApplication::instance() == nullptr) {
            std::unique_lock lock(mutex_);
            wokenChanged_.wait(lock, [this] { return woken_; });
            woken_ = false;
            return;
        }
        QEventLoop loop;
        std::unique_lock lock(mutex_);
        loop_ = &loop;
        while (!woken_) {
            lock.unlock();
            // After the application was told to quit, a nested loop ends at once; the thread
            // then sleeps until the next event instead, which the report is.
            if (loop.exec() != 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            lock.lock();
        }
        woken_ = false;
        loop_ = nullptr;
    }

    void Wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        wokenChanged_.notify_all();
        if (loop_ != nullptr)
            QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
    }

  private:
    std::mutex mutex_;
    std::condition_variable wokenChanged_;
    bool woken_ = false;
    QEventLoop* loop_ = nullptr;  // the loop Wait runs; cleared before it goes
};

}  // namespace

std::shared_ptr<HandOver> MakeMainThreadHandOver() {
    return std::make_shared<QtHandOver>();
}

std::shared_ptr<OpenWait> MakeEventLoopWait() {
    return std::make_shared<EventLoopWait>();
}

}  // namespace irc
