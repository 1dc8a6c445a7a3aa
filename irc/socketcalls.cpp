// The waits of the connection and its TLS session, made through the seam.
#include "irc/socketcalls.h"

#include <cerrno>
#include <limits>

namespace irc {

int RemainingMs(Deadline deadline) {
    if (deadline == kNoDeadline)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
        return 0;
    return left < std::numeric_limits<int>::max() ? static_cast<int>(left)
                                                  : std::numeric_limits<int>::max();
}

int WaitUntilReady(const SocketCalls& calls, int fd, short events, Deadline deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = calls.poll(&entry, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready;
    }
}

}  // namespace irc
