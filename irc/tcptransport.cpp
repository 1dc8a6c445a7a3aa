// TCP connection over POSIX sockets. Host lookup and connect share one time limit: the lookup
// runs on a helper thread that is left behind when the limit passes or the open is called off
// (the system call cannot be interrupted; the wait for it is woken by its end or by the close),
// and the connect is non-blocking with poll. The socket
// stays non-blocking for good: a write takes what the socket takes and leaves the rest in the
// backlog; the reading thread waits for input and, while there is a backlog, for room to send it,
// so no thread ever waits inside a write and the TLS session's lock is never held over a wait.
#include "irc/tcptransport.h"

#include <arpa/inet.h>

#include <sys/eventfd.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <utility>

namespace irc {

platform::Error ConnectionClosedGracefully() {
    return platform::Error("Connection Closed Gracefully.");
}

namespace {

using Clock = std::chrono::steady_clock;

SocketError ErrnoError(int code) {
    return SocketError(code, std::strerror(code));
}

SocketError LookupError(int rc, int savedErrno) {
    if (rc == EAI_SYSTEM)
        return ErrnoError(savedErrno);
    return SocketError(rc, gai_strerror(rc));
}

// A list from the seam's getaddrinfo, freed by the seam's freeaddrinfo.
using AddrInfoPtr = std::unique_ptr<addrinfo, std::function<void(addrinfo*)>>;

// Looks a name up before the deadline. Numeric addresses are taken at once; names go to a
// helper thread, which frees its own result when nobody waits for it any more. The thread keeps
// its own copies of the lookup calls, as it may outlive the connection.
AddrInfoPtr Resolve(const SocketCalls& calls, const std::string& host, const char* service,
                    int family, int flags, Deadline deadline, const WaitBreak& interrupt,
                    const std::shared_ptr<LookupWake>& wake) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICHOST;
    addrinfo* result = nullptr;
    int rc = calls.getaddrinfo(host.c_str(), service, &hints, &result);
    if (rc == 0)
        return AddrInfoPtr(result, calls.freeaddrinfo);
    if (rc != EAI_NONAME)
        throw LookupError(rc, errno);

    // Guarded by wake->mutex.
    struct Lookup {
        bool finished = false;
        bool abandoned = false;
        int rc = 0;
        int savedErrno = 0;
        addrinfo* result = nullptr;
    };
    auto lookup = std::make_shared<Lookup>();
    hints.ai_flags = flags;
    std::string serviceText = service != nullptr ? service : "";
    std::thread([lookup, wake, host, serviceText, hints, hasService = service != nullptr,
                 getaddrinfo = calls.getaddrinfo, freeaddrinfo = calls.freeaddrinfo] {
        addrinfo* found = nullptr;
        const int code =
            getaddrinfo(host.c_str(), hasService ? serviceText.c_str() : nullptr, &hints, &found);
        const int savedErrno = errno;
        std::lock_guard lock(wake->mutex);
        if (lookup->abandoned) {
            if (found != nullptr)
                freeaddrinfo(found);
            return;
        }
        lookup->rc = code;
        lookup->savedErrno = savedErrno;
        lookup->result = found;
        lookup->finished = true;
        wake->changed.notify_all();
    }).detach();

    // Woken by the look-up's end or by a close (Wake), whichever comes first.
    std::unique_lock lock(wake->mutex);
    const auto calledOff = [&interrupt] { return interrupt.stop && interrupt.stop(); };
    wake->changed.wait_until(lock, deadline, [&] { return lookup->finished || calledOff(); });
    if (!lookup->finished) {
        lookup->abandoned = true;
        throw ErrnoError(calledOff() ? ECANCELED : ETIMEDOUT);
    }
    if (lookup->rc != 0)
        throw LookupError(lookup->rc, lookup->savedErrno);
    return AddrInfoPtr(lookup->result, calls.freeaddrinfo);
}

// A descriptor from socket() that no connection owns yet: every way out of an attempt to connect
// closes it, unless the attempt succeeded and the transport took it with Release().
class SocketFd {
  public:
    SocketFd(const SocketCalls& calls, int fd) : calls_(calls), fd_(fd) {}
    ~SocketFd() {
        if (fd_ >= 0)
            calls_.close(fd_);
    }
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;

    int get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

  private:
    const SocketCalls& calls_;
    int fd_;
};

// Connects fd (non-blocking) before the deadline; returns 0 or the error code.
int ConnectBefore(const SocketCalls& calls, int fd, const addrinfo* address, Deadline deadline,
                  const WaitBreak& interrupt) {
    if (calls.connect(fd, address->ai_addr, address->ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS && errno != EINTR)
        return errno;
    const int ready = WaitUntilReady(calls, fd, POLLOUT, deadline, &interrupt);
    if (ready < 0)
        return errno;
    if (ready == 0)
        return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    if (calls.getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

// A TLS record (a handshake or an alert) where the first line of an IRC server should be: the
// server expects TLS on this port. No IRC line begins with these control bytes.
bool LooksLikeTls(const char* data, ssize_t size) {
    return size >= 3 && (data[0] == 0x15 || data[0] == 0x16) && data[1] == 0x03 &&
           static_cast<unsigned char>(data[2]) <= 0x04;
}

}  // namespace

// A system call's use of the connection's descriptor, from the acquisition to the end of the
// scope; fd() is -1 when the connection is not open.
class TcpTransport::FdUse {
  public:
    explicit FdUse(TcpTransport& transport)
        : transport_(transport), fd_(transport.AcquireFd(tls_)) {}
    ~FdUse() {
        if (fd_ >= 0)
            transport_.ReleaseFd();
    }
    FdUse(const FdUse&) = delete;
    FdUse& operator=(const FdUse&) = delete;

    int fd() const { return fd_; }
    // The connection's TLS session; none for plain text.
    const std::shared_ptr<TlsSession>& tls() const { return tls_; }

  private:
    TcpTransport& transport_;
    std::shared_ptr<TlsSession> tls_;
    int fd_;
};

TcpTransport::TcpTransport(int connectTimeoutMs, TlsOptions tls, SocketCalls calls)
    : connectTimeoutMs_(connectTimeoutMs),
      tlsOptions_(std::move(tls)),
      calls_(std::move(calls)),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      lookupWake_(std::make_shared<LookupWake>()),
      recvBuffer_(new char[RecvBufferSize]) {
    if (wakeFd_ < 0)
        throw ErrnoError(errno);
}

TcpTransport::~TcpTransport() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        if (open_)
            calls_.shutdown(fd_, SHUT_RDWR);
        calls_.close(fd_);
    }
    ::close(wakeFd_);
}

void TcpTransport::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    // Taken and let go: a look-up's wait that looked before the call-off is waiting by now.
    { std::lock_guard lock(lookupWake_->mutex); }
    lookupWake_->changed.notify_all();
}

void TcpTransport::Open(const std::string& host, int port, const std::string& boundIp) {
    {
        std::lock_guard lock(mutex_);
        closedByOwner_ = true;
    }
    CloseSocket();
    // A close from another thread calls this open off at its next wait; the call-off is used up
    // by this open, however it ends.
    struct CancelConsumed {
        std::atomic<bool>& cancel;
        ~CancelConsumed() { cancel = false; }
    } consumed{cancelOpen_};
    const WaitBreak interrupt{wakeFd_, [this] { return cancelOpen_.load(); }};
    {
        // A transport is opened by one thread while no other uses it; the previous socket is
        // gone once nobody is inside a call on it.
        std::lock_guard lock(mutex_);
        if (fd_ >= 0 && inUse_ == 0) {
            calls_.close(fd_);
            fd_ = -1;
            closeDeferred_ = false;
        }
        tls_.reset();
    }
    buffer_.Clear();
    {
        std::lock_guard lock(writeMutex_);
        unsent_.clear();
        taken_ = 0;
        writeWants_ = POLLOUT;
    }
    peerClosed_ = false;
    receivedAny_ = false;
    host_ = host;

    const auto deadline = Clock::now() + std::chrono::milliseconds(connectTimeoutMs_);
    const std::string service = std::to_string(port);
    AddrInfoPtr local;
    int family = AF_UNSPEC;
    if (!boundIp.empty()) {
        local = Resolve(calls_, boundIp, nullptr, AF_UNSPEC, AI_PASSIVE, deadline, interrupt,
                        lookupWake_);
        family = local->ai_family;
    }
    AddrInfoPtr targets =
        Resolve(calls_, host, service.c_str(), family, 0, deadline, interrupt, lookupWake_);

    int lastError = EHOSTUNREACH;
    for (const addrinfo* target = targets.get(); target != nullptr; target = target->ai_next) {
        const int made =
            calls_.socket(target->ai_family, target->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          target->ai_protocol);
        if (made < 0) {
            lastError = errno;
            continue;
        }
        SocketFd fd(calls_, made);
        int error = 0;
        if (local && calls_.bind(fd.get(), local->ai_addr, local->ai_addrlen) != 0)
            error = errno;
        if (error == 0)
            error = ConnectBefore(calls_, fd.get(), target, deadline, interrupt);
        if (error != 0) {
            lastError = error;
            if (error == ETIMEDOUT || error == ECANCELED)
                break;  // the time limit covers all addresses together
            continue;
        }
        // Never plain text instead: a failed handshake fails the open.
        std::shared_ptr<TlsSession> tls;
        if (tlsOptions_.enabled)
            tls = TlsSession::Connect(calls_, fd.get(), host, tlsOptions_, deadline, &interrupt);
        std::lock_guard lock(mutex_);
        if (cancelOpen_)
            throw ErrnoError(ECANCELED);
        fd_ = fd.Release();
        tls_ = std::move(tls);
        open_ = true;
        inUse_ = 0;
        closeDeferred_ = false;
        closedByOwner_ = false;
        return;
    }
    throw ErrnoError(lastError);
}

int TcpTransport::AcquireFd(std::shared_ptr<TlsSession>& tls) {
    std::lock_guard lock(mutex_);
    if (!open_)
        return -1;
    ++inUse_;
    tls = tls_;
    return fd_;
}

void TcpTransport::ReleaseFd() {
    std::lock_guard lock(mutex_);
    if (--inUse_ == 0 && closeDeferred_) {
        calls_.close(fd_);
        fd_ = -1;
        closeDeferred_ = false;
    }
}

void TcpTransport::CloseSocket() {
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    open_ = false;
    // shutdown wakes a thread blocked in recv on this socket; close waits for it to leave.
    calls_.shutdown(fd_, SHUT_RDWR);
    if (inUse_ == 0) {
        calls_.close(fd_);
        fd_ = -1;
    } else {
        closeDeferred_ = true;
    }
}

bool TcpTransport::ClosedByOwner() const {
    std::lock_guard lock(mutex_);
    return closedByOwner_;
}

void TcpTransport::Close() {
    {
        std::lock_guard lock(mutex_);
        closedByOwner_ = true;
        if (!open_)
            cancelOpen_ = true;
    }
    Wake();
    CloseSocket();
}

bool TcpTransport::Connected() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void TcpTransport::WriteLine(const std::string& line) {
    const FdUse use(*this);
    if (use.fd() < 0)
        throw ErrnoError(ENOTCONN);
    {
        std::lock_guard lock(writeMutex_);
        unsent_.append(line).append("\r\n");
    }
    SendBacklog(use);
    if (Backlog().unsent != 0)
        Wake();  // the reading thread sends the rest when the socket has room
}

WriteBacklog TcpTransport::Backlog() const {
    std::lock_guard lock(writeMutex_);
    return {unsent_.size(), taken_};
}

void TcpTransport::SendBacklog(const FdUse& use) {
    std::lock_guard lock(writeMutex_);
    FlushLocked(use);
}

void TcpTransport::FlushLocked(const FdUse& use) {
    while (!unsent_.empty()) {
        std::size_t took = 0;
        if (use.tls()) {
            took = use.tls()->WriteSome(unsent_, writeWants_);
        } else {
            // send may take less than all of it, or be interrupted before it took anything.
            const ssize_t n =
                calls_.send(use.fd(), unsent_.data(), unsent_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                const int error = errno;
                if (error == EINTR)
                    continue;
                if (error != EAGAIN && error != EWOULDBLOCK)
                    throw ErrnoError(error);
                writeWants_ = POLLOUT;
            } else {
                took = static_cast<std::size_t>(n);
            }
        }
        if (took == 0)
            return;
        unsent_.erase(0, took);
        taken_ += took;
    }
}

bool TcpTransport::WaitForSocket(const FdUse& use, short readEvents, Deadline deadline) {
    short events = readEvents;
    {
        std::lock_guard lock(writeMutex_);
        if (!unsent_.empty())
            events |= writeWants_;
    }
    pollfd entries[2] = {{use.fd(), events, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = calls_.poll(entries, 2, RemainingMs(deadline));
    if (ready == 0)
        return false;
    if (ready < 0) {
        const int error = errno;
        if (error == EINTR)
            return true;
        throw ErrnoError(error);
    }
    if ((entries[1].revents & POLLIN) != 0)
        DrainWakeUps(wakeFd_);
    return true;
}

std::string TcpTransport::ReadLine(const ReadSettings& settings) {
    std::string line;
    // The time limit counts afresh whenever data arrives: a read still getting data has not
    // timed out.
    const auto limit = [&settings] {
        return settings.readTimeoutMs > 0
                   ? Clock::now() + std::chrono::milliseconds(settings.readTimeoutMs)
                   : kNoDeadline;
    };
    Deadline deadline = limit();
    for (;;) {
        if (ClosedByOwner())
            throw ErrnoError(ENOTCONN);
        if (buffer_.TakeLine(line, settings.limits))
            return line;
        if (peerClosed_) {
            buffer_.Clear();  // a last piece without LF is never a line
            throw ConnectionClosedGracefully();
        }
        ssize_t n = 0;
        int error = 0;
        bool tls = false;
        {
            const FdUse use(*this);
            if (use.fd() < 0)
                throw ErrnoError(ENOTCONN);
            tls = use.tls() != nullptr;
            // Read first: a TLS session may hold decrypted data the socket no longer shows.
            short wants = POLLIN;
            if (tls) {
                n = use.tls()->ReadSome(recvBuffer_.get(), RecvBufferSize, error, wants);
            } else {
                n = calls_.recv(use.fd(), recvBuffer_.get(), RecvBufferSize, 0);
                error = errno;
            }
            if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
                // Nothing to read: the backlog goes out while the thread is here anyway. A
                // failure here leaves nothing to read or write on.
                try {
                    SendBacklog(use);
                } catch (const SocketError&) {
                    CloseSocket();
                    throw;
                }
                if (!WaitForSocket(use, wants, deadline))
                    return std::string();
                continue;
            }
        }
        if (n > 0 && !receivedAny_ && !tls && LooksLikeTls(recvBuffer_.get(), n)) {
            CloseSocket();
            throw SocketError(EPROTO,
                              "The server at " + host_ + " answered in TLS: use TLS for this port");
        }
        if (n > 0) {
            receivedAny_ = true;
            deadline = limit();
            buffer_.Append(std::string_view(recvBuffer_.get(), static_cast<std::size_t>(n)));
        } else if (n < 0 && error == EINTR) {
            continue;
        } else if (ClosedByOwner()) {
            throw ErrnoError(ENOTCONN);
        } else if (n == 0) {
            peerClosed_ = true;
            CloseSocket();
        } else {
            // A reset or other failure leaves nothing to read or write on.
            CloseSocket();
            // A TLS server resets a plain client right after its alert, and the reset may come
            // before we read the alert: say what is the likely cause.
            if (error == ECONNRESET && !receivedAny_ && !tls)
                throw SocketError(error, "The server at " + host_ +
                                             " reset the connection before it said anything: "
                                             "if this port expects TLS, use TLS");
            throw ErrnoError(error);
        }
    }
}

void TcpTransport::CheckForDisconnect() {
    if (peerClosed_ && buffer_.Empty())
        throw ConnectionClosedGracefully();
}

std::string TcpTransport::LocalAddress() {
    // The host's first IPv4 address by name. Many machines cannot resolve their own name; the
    // robot must still register there, so the address of our end of the connection stands in.
    try {
        char name[256] = {};
        if (calls_.gethostname(name, sizeof name - 1) != 0)
            throw ErrnoError(errno);
        const auto deadline = Clock::now() + std::chrono::milliseconds(connectTimeoutMs_);
        const WaitBreak interrupt{wakeFd_, [this] { return ClosedByOwner(); }};
        AddrInfoPtr found =
            Resolve(calls_, name, nullptr, AF_INET, 0, deadline, interrupt, lookupWake_);
        for (const addrinfo* entry = found.get(); entry != nullptr; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
                return text;
        }
        throw ErrnoError(EADDRNOTAVAIL);
    } catch (const SocketError&) {
        std::string own = SocketAddress();
        if (own.empty())
            throw;
        return own;
    }
}

std::string TcpTransport::TlsProtocol() const {
    std::shared_ptr<TlsSession> tls;
    {
        std::lock_guard lock(mutex_);
        tls = tls_;
    }
    return tls ? tls->Protocol() : std::string();
}

std::string TcpTransport::SocketAddress() {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    {
        const FdUse use(*this);
        if (use.fd() < 0)
            return {};
        if (calls_.getsockname(use.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return {};
    }
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (address.ss_family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr;
    else if (address.ss_family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
    if (raw == nullptr || ::inet_ntop(address.ss_family, raw, text, sizeof text) == nullptr)
        return {};
    return text;
}

}  // namespace irc
