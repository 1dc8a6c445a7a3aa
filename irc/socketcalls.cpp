// The waits of the connection and its TLS session, made through the seam.
#include "irc/socketcalls.h"

#include <cerrno>
#include <cstdint>
#include <limits>

namespace irc {

int RemainingMs(Deadline deadline) {
    if (deadline == kNoDeadline)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // A deadline already passed gives a negative count, which poll would take as no limit at all,
    // so it becomes 0.
    if (left <= 0)
        return 0;
    return left < std::numeric_limits<int>::max() ? static_cast<int>(left)
                                                  : std::numeric_limits<int>::max();
}

int WaitUntilReady(const SocketCalls& calls, int fd, short events, Deadline deadline,
                   const WaitBreak* interrupt) {
    const bool breakable = interrupt != nullptr && interrupt->wakeFd >= 0;
    for (;;) {
        if (breakable && interrupt->stop && interrupt->stop()) {
            errno = ECANCELED;
            return -1;
        }
        pollfd entries[2] = {{fd, events, 0}, {breakable ? interrupt->wakeFd : -1, POLLIN, 0}};
        const int ready = calls.poll(entries, breakable ? 2 : 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // The wake-up is drained because poll would otherwise keep returning at once for it. When
        // the socket is ready too, the result is 1 and stop() is not asked again.
        if (ready > 0 && breakable && (entries[1].revents & POLLIN) != 0) {
            DrainWakeUps(interrupt->wakeFd);
            if (entries[0].revents == 0)
                continue;  // the stop is looked at before the next wait
        }
        // poll also reports errors and hang-ups as ready, so 1 does not promise data.
        return ready > 0 ? 1 : ready;
    }
}

void DrainWakeUps(int wakeFd) {
    std::uint64_t count = 0;
    // The loop ends when a read fails, so wakeFd has to be non-blocking: a blocking one would hang
    // once the count is taken.
    while (::read(wakeFd, &count, sizeof count) > 0) {
    }
}

}  // namespace irc
