// The seam between the IRC client and its TCP connection. Production uses TcpTransport (POSIX
// sockets); tests put a scripted transport or a loopback server behind the same interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "irc/linebuffer.h"
#include "platform/error.h"

namespace irc {

// An error reported by the socket layer, carrying the system's error text. The client tells
// these apart from other errors while it registers.
class SocketError : public platform::Error {
  public:
    SocketError(int code, const std::string& message) : platform::Error(message), code_(code) {}
    int Code() const { return code_; }

  private:
    int code_;
};

// "Connection Closed Gracefully."
platform::Error ConnectionClosedGracefully();

// The time limit on opening a connection: the name look-up, the connect and the TLS handshake
// together.
inline constexpr int kConnectTimeLimitMs = 30'000;

// The limits the reader reads with: line length, what to do with a longer line, and the time a
// read may wait (0: no limit).
struct ReadSettings {
    LineLimits limits;
    int readTimeoutMs = 0;
};

// What the connection has not handed to the network yet, and how much it has handed over in all:
// a backlog whose count of bytes taken stands still is a server that reads nothing.
struct WriteBacklog {
    std::size_t unsent = 0;
    std::uint64_t taken = 0;
};

// One connection. Its threads: one opens it (Open, then LocalAddress), then one reads (ReadLine,
// CheckForDisconnect), while the main thread writes (WriteLine, Backlog) and may Close at any
// time, also while it opens. Which field each writes, under which lock, is listed with each
// implementation (irc/tcptransport.h).
class Transport {
  public:
    virtual ~Transport() = default;

    // Resolves host, binds to boundIp when it is not empty and connects. The lookup and the
    // connect together have a time limit. Every open starts with an empty receive buffer.
    virtual void Open(const std::string& host, int port, const std::string& boundIp) = 0;
    // Closes the connection; a read blocked in another thread returns with an error. Called from
    // another thread while Open runs, it ends the open early with a SocketError.
    virtual void Close() = 0;
    // Writes the text and CR LF, or keeps what the network does not take at once and sends it
    // as soon as it can: a write never waits for the server. Raises when the connection failed.
    virtual void WriteLine(const std::string& line) = 0;
    // The bytes written but not yet sent.
    virtual WriteBacklog Backlog() const { return {}; }
    // The next line without its LF and one CR before it. When the server has closed the
    // connection, lines that arrived complete are still returned; then this closes its own side
    // and raises "Connection Closed Gracefully.". With a read time limit, a read that times out
    // returns the empty line.
    virtual std::string ReadLine(const ReadSettings& settings) = 0;
    // Raises "Connection Closed Gracefully." when the server has closed the connection and no
    // received data is left; does nothing otherwise.
    virtual void CheckForDisconnect() = 0;
    virtual bool Connected() const = 0;
    // The first IPv4 address, dotted, that a lookup of the local host's name yields.
    virtual std::string LocalAddress() = 0;
    // The TLS protocol version of the open connection ("TLSv1.3"); empty for plain text.
    virtual std::string TlsProtocol() const { return {}; }
};

}  // namespace irc
