// A scripted connection for tests of the IRC client without sockets. FakeNetwork is the
// client's transport factory: every ConnectToServer gets a new FakeTransport, made from the
// network's script, and the test reaches it through Last(). The test plays the server: it feeds
// bytes or lines to the reading side, closes the connection, and reads what the client wrote.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "irc/idirc.h"
#include "irc/linebuffer.h"
#include "irc/transport.h"

namespace testsupport {

// How the next transports behave.
struct FakeTransportScript {
    std::string localAddress = "127.0.0.2";
    std::string openError;          // non-empty: Open raises a socket error with this text
    std::string localAddressError;  // non-empty: LocalAddress raises a socket error with this text
    int failWriteAt = -1;           // the write with this index (from 0) and later ones fail
    std::string tlsProtocol;        // non-empty: the connection is TLS with this version
    bool takesNoBytes = false;      // the server reads nothing: every write stays in the backlog
};

class FakeTransport : public irc::Transport {
  public:
    explicit FakeTransport(FakeTransportScript script) : script_(std::move(script)) {}

    void Open(const std::string& host, int port, const std::string& boundIp) override;
    void Close() override;
    void WriteLine(const std::string& line) override;
    std::string ReadLine(const irc::ReadSettings& settings) override;
    void CheckForDisconnect() override;
    bool Connected() const override;
    std::string LocalAddress() override;
    std::string TlsProtocol() const override { return script_.tlsProtocol; }
    irc::WriteBacklog Backlog() const override;

    // ---- the server's side
    void Feed(std::string_view bytes);
    void FeedLine(std::string_view line);  // adds CR LF
    // The server closes: what was fed is still read, then the reading side ends gracefully.
    void ServerClose();
    // The server reads what waits in the backlog (takesNoBytes); later writes wait again.
    void ServerReads();

    // ---- what the client did
    std::vector<std::string> Written() const;  // lines without their CR LF
    // Lines written but never taken (takesNoBytes), without their CR LF.
    std::vector<std::string> Unsent() const;
    std::string Host() const;
    int Port() const;
    std::string BoundIp() const;
    bool ClosedByClient() const;
    // True once the thread that read from this connection has ended: the reader is gone and
    // holds nothing of the connection any more.
    bool ReaderEnded() const;

    // What the reading thread leaves behind; shared, since the thread may end after the
    // transport is gone.
    struct ReaderTrace {
        std::atomic<bool> started{false};
        std::atomic<bool> ended{false};
    };

  private:
    FakeTransportScript script_;
    std::shared_ptr<ReaderTrace> readerTrace_ = std::make_shared<ReaderTrace>();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string host_;
    int port_ = 0;
    std::string boundIp_;
    bool connected_ = false;
    bool closedByClient_ = false;
    bool serverClosed_ = false;
    bool peerClosedSeen_ = false;
    std::string wire_;  // fed, not yet received
    irc::LineBuffer buffer_;
    std::vector<std::string> written_;
    std::vector<std::string> unsent_;
    std::uint64_t taken_ = 0;
};

class FakeNetwork {
  public:
    FakeTransportScript script;

    // The factory to give the client; the network must outlive the client.
    irc::TIdIRC::TransportFactory Factory();
    std::shared_ptr<FakeTransport> Last() const;
    int Count() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<FakeTransport>> made_;
};

}  // namespace testsupport
