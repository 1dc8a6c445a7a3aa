// The system calls of the TCP connection, behind one seam. Production uses the real calls; tests
// script what the system answers (an interrupted call, a short write, a failure) to reach the
// paths a healthy loopback connection never takes. Each member behaves as the call of its name:
// -1 with errno set on failure.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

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
    std::function<ssize_t(int fd, void* buffer, std::size_t size, int flags)> recv = ::recv;
    std::function<ssize_t(int fd, const void* data, std::size_t size, int flags)> send = ::send;
    std::function<int(int fd, int how)> shutdown = ::shutdown;
    std::function<int(int fd)> close = ::close;
};

}  // namespace irc
