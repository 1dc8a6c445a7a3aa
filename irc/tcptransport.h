// The production connection: a TCP client over POSIX sockets with a line-reading receive buffer.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "irc/linebuffer.h"
#include "irc/socketcalls.h"
#include "irc/tlssession.h"
#include "irc/transport.h"

namespace irc {

class TcpTransport : public Transport {
  public:
    static constexpr int DefaultConnectTimeoutMs = 30000;
    static constexpr std::size_t RecvBufferSize = 32768;

    // With TLS enabled, the connect time limit covers the handshake too. The system calls are
    // the real ones unless a test scripts them.
    explicit TcpTransport(int connectTimeoutMs = DefaultConnectTimeoutMs, TlsOptions tls = {},
                          SocketCalls calls = {});
    ~TcpTransport() override;
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    void Open(const std::string& host, int port, const std::string& boundIp) override;
    void Close() override;
    void WriteLine(const std::string& line) override;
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
    // The address of our end of the connection, or empty.
    std::string SocketAddress();

    const int connectTimeoutMs_;
    const TlsOptions tlsOptions_;
    const SocketCalls calls_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::shared_ptr<TlsSession> tls_;
    bool open_ = false;
    int inUse_ = 0;
    bool closeDeferred_ = false;
    std::atomic<bool> closedByOwner_{false};

    std::string host_;  // as given to Open, for messages

    // Touched by the reading thread only.
    LineBuffer buffer_;
    bool receivedAny_ = false;
    bool peerClosed_ = false;
    std::unique_ptr<char[]> recvBuffer_;
};

}  // namespace irc
