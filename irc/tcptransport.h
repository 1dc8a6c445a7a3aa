// The production connection: a TCP client over POSIX sockets with a line-reading receive buffer
// and an outgoing backlog. The socket never blocks: what the network does not take at once waits
// in the backlog, and the reading thread sends it on when the socket is ready again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "irc/linebuffer.h"
#include "irc/socketcalls.h"
#include "irc/tlssession.h"
#include "irc/transport.h"

namespace irc {

// The wait of a name look-up, shared with the look-up's own thread, which may outlive the
// transport: the look-up's end and a close both wake it.
struct LookupWake {
    std::mutex mutex;
    std::condition_variable changed;
};

class TcpTransport : public Transport {
  public:
    static constexpr std::size_t RecvBufferSize = 32768;

    // With TLS enabled, the connect time limit covers the handshake too. The system calls are
    // the real ones unless a test scripts them.
    explicit TcpTransport(int connectTimeoutMs = kConnectTimeLimitMs, TlsOptions tls = {},
                          SocketCalls calls = {});
    ~TcpTransport() override;
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    void Open(const std::string& host, int port, const std::string& boundIp) override;
    void Close() override;
    void WriteLine(const std::string& line) override;
    WriteBacklog Backlog() const override;
    std::string ReadLine(const ReadSettings& settings) override;
    void CheckForDisconnect() override;
    bool Connected() const override;
    std::string LocalAddress() override;
    std::string TlsProtocol() const override;

  private:
    // The descriptor is closed only when no system call is using it, so that a number reused
    // by another open can never be read or written by mistake. A call holds an FdUse for as
    // long as it works on the descriptor.
    class FdUse;
    int AcquireFd(std::shared_ptr<TlsSession>& tls);
    void ReleaseFd();
    void CloseSocket();
    bool ClosedByOwner() const;
    // The one place that drains the backlog, from the writer and from the reader: sends what it
    // holds until the socket takes no more. Raises the failure of the connection.
    void SendBacklog(const FdUse& use);
    // Sends what the backlog holds until the socket takes no more; with writeMutex_ held.
    void FlushLocked(const FdUse& use);
    // Wakes the reading thread from its wait (new backlog, a close while opening) and a name
    // look-up's wait.
    void Wake();
    // The reading thread's wait for input, for the backlog to go out or for a wake-up: false
    // when the read time limit has passed.
    bool WaitForSocket(const FdUse& use, short readEvents, Deadline deadline);
    // The address of our end of the connection, or empty.
    std::string SocketAddress();

    // Who writes what, and under which lock. Three threads meet here: the opener (Open, and
    // LocalAddress after it), the reader (ReadLine, CheckForDisconnect) and the main thread
    // (WriteLine, Backlog, Close, Connected, TlsProtocol). The opener is done before the reader
    // starts.
    //
    //   field                      written by                  guarded by
    //   connectTimeoutMs_,         construction                nothing: constant
    //   tlsOptions_, calls_,
    //   wakeFd_
    //   fd_, tls_, open_, inUse_,  opener (Open), any caller   mutex_
    //   closeDeferred_             of FdUse, Close
    //   closedByOwner_             opener (Open), main (Close) mutex_, which ReadLine takes to
    //                                                          read it
    //   cancelOpen_                main (Close), opener        atomic: read by the waits of Open
    //   lookupWake_                (shared with look-ups)      its own mutex
    //   unsent_, taken_,           main (WriteLine), reader    writeMutex_
    //   writeWants_                (SendBacklog), opener
    //   host_, buffer_,            opener (Open), then the     nothing: one thread at a time
    //   receivedAny_, peerClosed_, reader only
    //   recvBuffer_
    const int connectTimeoutMs_;
    const TlsOptions tlsOptions_;
    const SocketCalls calls_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::shared_ptr<TlsSession> tls_;
    bool open_ = false;
    int inUse_ = 0;
    bool closeDeferred_ = false;
    bool closedByOwner_ = false;
    // A close while no connection is open ends the open under way (or the next one) early.
    std::atomic<bool> cancelOpen_{false};
    int wakeFd_ = -1;  // an eventfd
    // What a name look-up waits on: its result or a close.
    std::shared_ptr<LookupWake> lookupWake_;

    mutable std::mutex writeMutex_;
    std::string unsent_;
    std::uint64_t taken_ = 0;
    short writeWants_ = POLLOUT;  // what the socket must be ready for before the next try

    std::string host_;  // as given to Open, for messages
    LineBuffer buffer_;
    bool receivedAny_ = false;
    bool peerClosed_ = false;
    std::unique_ptr<char[]> recvBuffer_;
};

}  // namespace irc
