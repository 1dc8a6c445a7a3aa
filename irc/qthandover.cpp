// The hand-over through the Qt event loop: a blocking queued call into the application object,
// which lives in the main thread. The application object is the context (not an object of ours),
// so no QObject of ours has to outlive a reader that may still be waiting.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <memory>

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

}  // namespace

std::shared_ptr<HandOver> MakeMainThreadHandOver() {
    return std::make_shared<QtHandOver>();
}

}  // namespace irc
