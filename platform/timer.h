// One-shot timers on the thread's event loop, behind a seam: production runs them on Qt's event
// loop, tests run time by hand (tests/support/manualclock.h). Whatever waits for a moment to come
// (a typing delay, the next paced line, a reconnect, a keep-alive) waits through one of these
// instead of blocking or spinning.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Timer {
  public:
    virtual ~Timer() = default;
    // Calls onTimeout once, on this thread, when ms milliseconds have passed (0 or less: at the
    // next turn of the event loop). A start while the timer runs replaces the pending call.
    virtual void Start(std::int32_t ms, std::function<void()> onTimeout) = 0;
    // Forgets a pending call; a timer that is not running is left as it is.
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};

using TimerFactory = std::function<std::unique_ptr<Timer>()>;

// A timer on the Qt event loop of the calling thread.
std::unique_ptr<Timer> MakeEventLoopTimer();

}  // namespace platform
