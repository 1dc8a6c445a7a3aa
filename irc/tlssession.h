// TLS over a connected socket, with OpenSSL. The transport's reader and writer run on two
// threads; one SSL object must never be entered by both at once, so every OpenSSL call on it
// happens under a lock. The session never waits for the socket after the handshake: the transport
// waits, and asks again when the socket is ready for what the session wants.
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
    // Our own certificate and its key (PEM text, read by the owner from a private file), shown
    // to the server in the handshake; empty: none. A login by certificate needs it.
    std::string clientCertificate;
};

class TlsSession {
  public:
    // Runs the handshake on fd (connected, non-blocking) before the deadline and checks the
    // certificate against host (a name or an address). Raises a SocketError with a text that
    // names the host and the reason. Every wait of the handshake goes through calls; interrupt,
    // when given, can end it early.
    static std::unique_ptr<TlsSession> Connect(const SocketCalls& calls, int fd,
                                               const std::string& host, const TlsOptions& options,
                                               Deadline deadline,
                                               const WaitBreak* interrupt = nullptr);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Reads up to size bytes without waiting: the count read; 0 when the server closed the
    // connection; -1 with error set on a failure, EAGAIN when nothing can be read now, and then
    // wants is the poll event the session waits for (POLLIN, or POLLOUT).
    long ReadSome(char* buffer, std::size_t size, int& error, short& wants);
    // Takes as much of data as the socket takes now, without waiting: the bytes taken. When that
    // is less than all, wants is the poll event to wait for before the rest is offered again,
    // beginning with the same bytes. Raises a SocketError on failure.
    std::size_t WriteSome(std::string_view data, short& wants);
    // The protocol version in OpenSSL's words, for example "TLSv1.3".
    std::string Protocol() const;

    struct Handles;  // OpenSSL's objects, kept out of this header

  private:
    explicit TlsSession(std::unique_ptr<Handles> handles);

    mutable std::mutex mutex_;
    std::unique_ptr<Handles> handles_;
};

}  // namespace irc
