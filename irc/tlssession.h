// TLS over a connected socket, with OpenSSL. The transport's reader and writer run on two
// threads; one SSL object must never be entered by both at once, so every OpenSSL call on it
// happens under a lock, and the waiting for the socket happens outside it on a non-blocking socket.
// The session waits through the connection's system-call seam; OpenSSL is handed the descriptor
// and reads and writes it with the real calls.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "irc/socketcalls.h"

namespace irc {

struct TlsOptions {
    bool enabled = false;
    // Check the server's certificate chain and that it names the host we connect to.
    bool verify = true;
    // The CA certificates to trust (PEM); empty: the system's store.
    std::string caFile;
};

class TlsSession {
  public:
    // Runs the handshake on fd (connected, non-blocking) before the deadline and checks the
    // certificate against host (a name or an address). Raises a SocketError with a text that
    // names the host and the reason. Every wait of the session goes through calls.
    static std::unique_ptr<TlsSession> Connect(const SocketCalls& calls, int fd,
                                               const std::string& host, const TlsOptions& options,
                                               Deadline deadline);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Reads up to size bytes: the count read; 0 when the server closed the connection; -1 with
    // error set on a failure (EAGAIN when timeoutMs > 0 passed without data; 0 waits for ever).
    long Read(int fd, char* buffer, std::size_t size, int timeoutMs, int& error);
    // Writes all of data or raises a SocketError.
    void Write(int fd, std::string_view data);
    // The protocol version in OpenSSL's words, for example "TLSv1.3".
    std::string Protocol() const;

    struct Handles;  // OpenSSL's objects, kept out of this header

  private:
    TlsSession(const SocketCalls& calls, std::unique_ptr<Handles> handles);

    const SocketCalls calls_;
    mutable std::mutex mutex_;
    std::unique_ptr<Handles> handles_;
};

}  // namespace irc
