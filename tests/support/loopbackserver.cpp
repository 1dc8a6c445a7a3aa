// The loopback server's thread polls with a short period so that the destructor can stop it
// without help from the client.
#include "tests/support/loopbackserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/socketlines.h"

namespace testsupport {

// Runs a background thread that serves one client at a time: Serve accepts, then ServeClient reads
// until that client is gone, and only then is the next one accepted. The test's thread and the
// serving thread share the client state under mutex_. The serving thread notifies changed_ after a
// connection, received data or a close, and the waiting methods test their conditions again each
// time. Received lines outlast their client and are dropped when the next one connects.
LoopbackServer::LoopbackServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 4) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The text is taken before close, which may change errno.
        const std::string error = std::strerror(errno);
        ::close(listenFd_);
        throw std::runtime_error("loopback listen: " + error);
    }
    // Binding port 0 let the kernel choose a port, and getsockname wrote the chosen one into
    // address.
    port_ = ntohs(address.sin_port);
    // The thread starts last, when the socket listens and port_ is set. A constructor that throws
    // earlier therefore leaves no running thread behind.
    thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    {
        // The lock must be released before the join: the serving thread needs mutex_ to see
        // stopping_, so joining with it held would never end. The listening socket is closed after
        // the join because the thread polls it until then.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
    ::close(listenFd_);
}

void LoopbackServer::Serve() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd entry{listenFd_, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            clientFd_ = fd;
            // Counts connections and never goes down, so WaitForClient(2) also holds when the
            // first client has already left.
            ++clients_;
            clientClosed_ = false;
            lines_.clear();
            partial_.clear();
        }
        changed_.notify_all();
        ServeClient(fd);
    }
}

void LoopbackServer::ServeClient(int fd) {
    char buffer[4096];
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
        }
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // An interrupted read is tried again; 0, the end of data, and other errors end this
        // client.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        {
            std::lock_guard lock(mutex_);
            // partial_ keeps an unfinished line between reads, so a line split over two packets is
            // still recorded as one.
            partial_.append(buffer, static_cast<std::size_t>(n));
            TakeLines(partial_, lines_);
        }
        changed_.notify_all();
    }
    {
        // Clearing clientFd_ and closing the descriptor happen under one lock. Send and
        // CloseClient use clientFd_ under the same lock, so they cannot reach a closed descriptor
        // or one whose number has been given out again.
        std::lock_guard lock(mutex_);
        clientFd_ = -1;
        clientClosed_ = true;
        ::close(fd);
    }
    changed_.notify_all();
}

bool LoopbackServer::WaitForClient(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return clients_ >= count; });
}

int LoopbackServer::ClientCount() const {
    std::lock_guard lock(mutex_);
    return clients_;
}

bool LoopbackServer::Send(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    return clientFd_ >= 0 && SendAll(clientFd_, bytes);
}

bool LoopbackServer::SendLine(std::string_view line) {
    return Send(std::string(line) + "\r\n");
}

void LoopbackServer::CloseClient() {
    std::lock_guard lock(mutex_);
    // The serving thread sees the end of data and closes the descriptor itself.
    if (clientFd_ >= 0)
        ::shutdown(clientFd_, SHUT_RDWR);
}

bool LoopbackServer::WaitForClientClosed(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // False before the first client and reset by each new one, so this waits for the end of the
    // current connection, not of an earlier one.
    return changed_.wait_for(lock, timeout, [&] { return clientClosed_; });
}

std::vector<std::string> LoopbackServer::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LoopbackServer::WaitForLines(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
}

std::optional<std::string> LoopbackServer::WaitForLine(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    // The condition runs with mutex_ held, so match must not call methods of this server that lock
    // it. Each pass starts at the first line and uses nothing up: a second call with the same
    // match returns the same line again while the client stays the same.
    changed_.wait_for(lock, timeout, [&] {
        for (const auto& line : lines_) {
            if (match(line)) {
                found = line;
                return true;
            }
        }
        return false;
    });
    return found;
}

// The caller must hold mutex_. WaitForReceived counts inside its wait, where the lock is already
// taken, and calling CountOf there would lock the mutex twice.
std::size_t LoopbackServer::CountOfLocked(std::string_view line) const {
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

std::size_t LoopbackServer::CountOf(std::string_view line) const {
    std::lock_guard lock(mutex_);
    return CountOfLocked(line);
}

bool LoopbackServer::WaitForReceived(std::string_view line, std::size_t times,
                                     std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return CountOfLocked(line) >= times; });
}

}  // namespace testsupport
