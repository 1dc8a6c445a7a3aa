// The system calls of the TCP connection and its TLS session, behind one seam. Production uses
// the real calls; tests script what the system answers (an interrupted call, a short write, a
// failure, a name lookup) to reach the paths a healthy loopback connection never takes. Each
// member behaves as the call of its name: -1 with errno set on failure, and getaddrinfo gives its
// own error codes.
#pragma once

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace irc {

struct SocketCalls {
    std::function<int(int domain, int type, int protocol)> socket = ::socket;
    std::function<int(int fd, const sockaddr* address, socklen_t length)> bind = ::bind;
    std::function<int(int fd, const sockaddr* address, socklen_t length)> connect = ::connect;
    std::function<int(pollfd* entries, nfds_t count, int timeoutMs)> poll = ::poll;
    std::function<int(int fd, int level, int name, void* value, socklen_t* length)> getsockopt =
        ::getsockopt;
    std::function<int(int fd, sockaddr* address, socklen_t* length)> getsockname = ::getsockname;
    std::function<ssize_t(int fd, void* buffer, std::size_t size, int flags)> recv = ::recv;
    std::function<ssize_t(int fd, const void* data, std::size_t size, int flags)> send = ::send;
    std::function<int(int fd, int how)> shutdown = ::shutdown;
    std::function<int(int fd)> close = ::close;
    // A list from getaddrinfo goes back through the freeaddrinfo beside it.
    std::function<int(const char* host, const char* service, const addrinfo* hints,
                      addrinfo** result)>
        getaddrinfo = ::getaddrinfo;
    std::function<void(addrinfo* list)> freeaddrinfo = ::freeaddrinfo;
    std::function<int(char* name, std::size_t size)> gethostname = ::gethostname;
};

using Deadline = std::chrono::steady_clock::time_point;
// No time limit.
inline constexpr Deadline kNoDeadline = Deadline::max();

// The time limit for a poll that must end by the deadline: the milliseconds left, 0 once it has
// passed, -1 (wait for ever) for kNoDeadline.
int RemainingMs(Deadline deadline);

// What may end a wait before its socket is ready: another thread makes wakeFd (an eventfd)
// readable, and the wait ends when stop() then holds. The wake-up is not a call of the
// connection, so it does not go through the seam.
struct WaitBreak {
    int wakeFd = -1;
    std::function<bool()> stop;
};

// Waits until fd is ready for events or the deadline has passed: 1 ready, 0 time is up, -1 with
// errno set (ECANCELED when the break's stop() held). An interrupted wait goes on to the same
// deadline.
int WaitUntilReady(const SocketCalls& calls, int fd, short events, Deadline deadline,
                   const WaitBreak* interrupt = nullptr);

// Takes the wake-ups off an eventfd.
void DrainWakeUps(int wakeFd);

}  // namespace irc
