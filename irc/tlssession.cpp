// The TLS session of one connection. OpenSSL writes to the socket itself, without a way to ask
// for MSG_NOSIGNAL, so a write to a connection the server has dropped would raise SIGPIPE and end
// the program: writes block that signal on their own thread for the moment of the call.
#include "irc/tlssession.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "irc/transport.h"

namespace irc {

struct TlsSession::Handles {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    ~Handles() {
        if (ssl != nullptr)
            SSL_free(ssl);
        if (context != nullptr)
            SSL_CTX_free(context);
    }
};

namespace {

// Keeps SIGPIPE from this thread while it lives; one that our write caused is taken away.
class SigPipeBlock {
  public:
    SigPipeBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigPipeBlock() {
        if (!wasPending_) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec none{};
                sigtimedwait(&pipe_, nullptr, &none);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigPipeBlock(const SigPipeBlock&) = delete;
    SigPipeBlock& operator=(const SigPipeBlock&) = delete;

  private:
    sigset_t pipe_;
    sigset_t old_;
    bool wasPending_ = false;
};

// The reason of OpenSSL's last error on this thread, in its own words.
std::string OpenSslReason() {
    const unsigned long code = ERR_peek_last_error();
    if (code == 0)
        return "unknown error";
    const char* reason = ERR_reason_error_string(code);
    return reason != nullptr ? reason : "error " + std::to_string(code);
}

bool IsAddress(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// Waits until fd is ready for what OpenSSL asked for: 1 ready, 0 time is up, -1 with errno.
int WaitFor(const SocketCalls& calls, int fd, int sslError, Deadline deadline,
            const WaitBreak* interrupt) {
    return WaitUntilReady(calls, fd, sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, deadline,
                          interrupt);
}

SocketError HandshakeFailure(const std::string& host, const std::string& reason) {
    return SocketError(EPROTO, "TLS handshake with " + host + " failed: " + reason);
}

// Sets up what is checked: the chain against the chosen CA certificates, and the host's name or
// address against the certificate.
void PrepareVerification(TlsSession::Handles& handles, const std::string& host,
                         const TlsOptions& options) {
    if (!options.verify) {
        SSL_set_verify(handles.ssl, SSL_VERIFY_NONE, nullptr);
        return;
    }
    if (options.caFile.empty()) {
        SSL_CTX_set_default_verify_paths(handles.context);
    } else {
        if (::access(options.caFile.c_str(), R_OK) != 0) {
            const int error = errno;
            throw SocketError(error, "The CA file " + options.caFile +
                                         " cannot be read: " + std::strerror(error));
        }
        if (SSL_CTX_load_verify_locations(handles.context, options.caFile.c_str(), nullptr) != 1)
            throw SocketError(EPROTO, "The CA file " + options.caFile +
                                          " holds no usable certificate: " + OpenSslReason());
    }
    SSL_set_verify(handles.ssl, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* param = SSL_get0_param(handles.ssl);
    const bool checked = IsAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                                         : SSL_set1_host(handles.ssl, host.c_str()) == 1;
    if (!checked)
        throw HandshakeFailure(host, "the host name cannot be checked: " + OpenSslReason());
}

// Our certificate, its chain and its key, from the PEM text of the options.
void UseClientCertificate(TlsSession::Handles& handles, const std::string& host,
                          const std::string& pem) {
    const auto refuse = [&host](const std::string& why) {
        return SocketError(EPROTO,
                           "The client certificate for " + host + " cannot be used: " + why);
    };
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr)
        throw refuse(OpenSslReason());
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    if (certificate == nullptr) {
        BIO_free(bio);
        throw refuse("it holds no certificate");
    }
    const int used = SSL_use_certificate(handles.ssl, certificate);
    X509_free(certificate);
    // Further certificates in the file are the chain up to the CA.
    while (X509* link = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (SSL_add1_chain_cert(handles.ssl, link) != 1) {
            X509_free(link);
            break;
        }
        X509_free(link);
    }
    ERR_clear_error();  // the end of the chain reads as an error
    BIO_free(bio);
    bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key =
        bio != nullptr ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    if (bio != nullptr)
        BIO_free(bio);
    if (used != 1 || key == nullptr) {
        if (key != nullptr)
            EVP_PKEY_free(key);
        throw refuse(key == nullptr ? "it holds no private key" : OpenSslReason());
    }
    const int keyUsed = SSL_use_PrivateKey(handles.ssl, key);
    EVP_PKEY_free(key);
    if (keyUsed != 1 || SSL_check_private_key(handles.ssl) != 1)
        throw refuse("the key does not belong to the certificate");
}

}  // namespace

TlsSession::TlsSession(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

TlsSession::~TlsSession() = default;

std::unique_ptr<TlsSession> TlsSession::Connect(const SocketCalls& calls, int fd,
                                                const std::string& host, const TlsOptions& options,
                                                Deadline deadline, const WaitBreak* interrupt) {
    ERR_clear_error();
    auto handles = std::make_unique<Handles>();
    handles->context = SSL_CTX_new(TLS_client_method());
    if (handles->context == nullptr)
        throw HandshakeFailure(host, OpenSslReason());
    SSL_CTX_set_min_proto_version(handles->context, TLS1_2_VERSION);
    // A server that closes without the TLS goodbye has still closed the connection; the line
    // rules decide what happens to a last piece without line end.
    SSL_CTX_set_options(handles->context, SSL_OP_NO_RENEGOTIATION | SSL_OP_IGNORE_UNEXPECTED_EOF);
    // The transport offers its whole backlog, which may have grown (and moved) since a write
    // that had to wait; a record that went out is taken even when the rest of it must wait.
    SSL_CTX_set_mode(handles->context,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    handles->ssl = SSL_new(handles->context);
    if (handles->ssl == nullptr || SSL_set_fd(handles->ssl, fd) != 1)
        throw HandshakeFailure(host, OpenSslReason());
    PrepareVerification(*handles, host, options);
    if (!options.clientCertificate.empty())
        UseClientCertificate(*handles, host, options.clientCertificate);
    // Servers pick their certificate by the name asked for; addresses are never sent as names.
    if (!IsAddress(host))
        SSL_set_tlsext_host_name(handles->ssl, host.c_str());

    const SigPipeBlock quiet;
    for (;;) {
        ERR_clear_error();
        const int rc = SSL_connect(handles->ssl);
        if (rc == 1)
            break;
        const int sslError = SSL_get_error(handles->ssl, rc);
        const int savedErrno = errno;
        if (sslError == SSL_ERROR_WANT_READ || sslError == SSL_ERROR_WANT_WRITE) {
            const int ready = WaitFor(calls, fd, sslError, deadline, interrupt);
            if (ready == 0)
                throw HandshakeFailure(host, std::strerror(ETIMEDOUT));
            if (ready < 0)
                throw HandshakeFailure(host, std::strerror(errno));
            continue;
        }
        const long verdict = SSL_get_verify_result(handles->ssl);
        if (options.verify && verdict != X509_V_OK)
            throw SocketError(EPROTO, "Certificate of " + host + " not trusted: " +
                                          X509_verify_cert_error_string(verdict));
        if (sslError == SSL_ERROR_SYSCALL && ERR_peek_last_error() == 0)
            throw HandshakeFailure(host, savedErrno != 0 ? std::strerror(savedErrno)
                                                         : "the server closed the connection");
        throw HandshakeFailure(host, OpenSslReason());
    }
    return std::unique_ptr<TlsSession>(new TlsSession(std::move(handles)));
}

long TlsSession::ReadSome(char* buffer, std::size_t size, int& error, short& wants) {
    int sslError = SSL_ERROR_NONE;
    int savedErrno = 0;
    {
        std::lock_guard lock(mutex_);
        ERR_clear_error();
        std::size_t got = 0;
        const int rc = SSL_read_ex(handles_->ssl, buffer, size, &got);
        if (rc == 1)
            return static_cast<long>(got);
        sslError = SSL_get_error(handles_->ssl, rc);
        savedErrno = errno;
    }
    switch (sslError) {
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            wants = sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
            error = EAGAIN;
            return -1;
        case SSL_ERROR_ZERO_RETURN:
            return 0;
        case SSL_ERROR_SYSCALL:
            if (savedErrno == 0)
                return 0;
            error = savedErrno;
            return -1;
        default:
            error = EPROTO;
            return -1;
    }
}

std::size_t TlsSession::WriteSome(std::string_view data, short& wants) {
    const SigPipeBlock quiet;
    std::size_t sent = 0;
    while (sent < data.size()) {
        int sslError = SSL_ERROR_NONE;
        int savedErrno = 0;
        std::string reason;
        {
            std::lock_guard lock(mutex_);
            ERR_clear_error();
            std::size_t written = 0;
            const int rc =
                SSL_write_ex(handles_->ssl, data.data() + sent, data.size() - sent, &written);
            if (rc == 1) {
                sent += written;
                continue;
            }
            sslError = SSL_get_error(handles_->ssl, rc);
            savedErrno = errno;
            reason = OpenSslReason();
        }
        if (sslError == SSL_ERROR_WANT_READ || sslError == SSL_ERROR_WANT_WRITE) {
            wants = sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
            return sent;
        }
        if (sslError == SSL_ERROR_SYSCALL) {
            const int code = savedErrno != 0 ? savedErrno : EPIPE;
            throw SocketError(code, std::strerror(code));
        }
        throw SocketError(EPROTO, "TLS: " + reason);
    }
    return sent;
}

std::string TlsSession::Protocol() const {
    std::lock_guard lock(mutex_);
    return SSL_get_version(handles_->ssl);
}

}  // namespace irc
