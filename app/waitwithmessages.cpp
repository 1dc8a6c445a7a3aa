// The message-servicing waits: the close request's, between two quits the event loop goes on
// running the reader's hand-overs, so received lines are still handled and the robot sees the
// server close the connection; and the wait while a connection opens on a thread of its own. Typing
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

void WaitUntil(const std::function<bool()>& done) {
    constexpr int kLookMs = 10;
    if (QCoreApplication::instance() == nullptr) {
        while (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        return;
    }
    QEventLoop loop;
    QTimer look;
    look.setInterval(kLookMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    while (!done()) {
        // After the application was told to quit, a nested loop ends at once: the thread then
        // looks in a while, as the end it waits for is near (the quit came with a call-off).
        loop.exec();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace app
