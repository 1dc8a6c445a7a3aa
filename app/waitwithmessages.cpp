// The message-servicing waits: the close request's, between two quits the event loop goes on
// running the reader's hand-overs, so received lines are still handled and the robot sees the
// server close the connection. (The wait while a connection opens is the client's own.) Typing
// delays never wait here: each answer waits on a timer in its user's queue (answerqueue.h), and
// nothing on the main thread blocks for it.
#include "app/waitwithmessages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

namespace app {
namespace {

// Sleeps until the next event arrives, at most for ms milliseconds.
void SleepUntilEventOrTimeout(std::uint32_t ms) {
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The timer's own event is what wakes the loop when nothing else arrives. A precise timer,
    // because a coarse one may fire late by a twentieth of its interval.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    wakeUp.start(static_cast<int>(ms));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

void WaitWithMessages(std::int32_t ms, const platform::TickSource& ticks) {
    const std::uint32_t start = ticks();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (ms <= 0) {
            return;
        }
        // Unsigned arithmetic keeps the difference right when the counter wraps to 0.
        const std::uint32_t elapsed = ticks() - start;
        const auto duration = static_cast<std::uint32_t>(ms);
        if (elapsed >= duration) {
            return;
        }
        SleepUntilEventOrTimeout(duration - elapsed);
    }
}

}  // namespace app
