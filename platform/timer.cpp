// The production timer: a single-shot QTimer. A call that destroys its own timer from inside
// onTimeout is safe, because the callback is moved out before it runs.
#include "platform/timer.h"

#include <QTimer>
#include <utility>

namespace platform {
namespace {

class EventLoopTimer final : public Timer {
  public:
    EventLoopTimer() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            std::function<void()> call = std::move(onTimeout_);
            onTimeout_ = nullptr;
            if (call) {
                call();  // may start this timer again, or destroy it: touch nothing after
            }
        });
    }

    void Start(std::int32_t ms, std::function<void()> onTimeout) override {
        onTimeout_ = std::move(onTimeout);
        timer_.start(ms > 0 ? ms : 0);
    }

    void Stop() override {
        timer_.stop();
        onTimeout_ = nullptr;
    }

    bool Active() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
    std::function<void()> onTimeout_;
};

}  // namespace

std::unique_ptr<Timer> MakeEventLoopTimer() {
    return std::make_unique<EventLoopTimer>();
}

}  // namespace platform
