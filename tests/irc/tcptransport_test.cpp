// The TCP connection against a scripted server on the loopback address: line reading over a
// real socket, the server's close, closing from another thread, and connect failures.
#include "irc/tcptransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopbackserver.h"

namespace {

using irc::ReadSettings;
using irc::TcpTransport;
using testsupport::LoopbackServer;
using namespace std::chrono_literals;

// Reads lines until the transport raises an error; returns the lines and the error text.
struct ReadResult {
    std::vector<std::string> lines;
    std::string error;
};

ReadResult ReadUntilError(irc::Transport& transport, const ReadSettings& settings = {}) {
    ReadResult result;
    try {
        for (;;)
            result.lines.push_back(transport.ReadLine(settings));
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

TEST(TcpTransport, reads_what_the_server_sent_and_then_reports_its_close) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"lf and cr lf end lines alike", {"a\nb\r\n"}, {"a", "b"}},
        {"a cr inside stays", {"x\ry\r\n"}, {"x\ry"}},
        {"an empty line is a line", {"\r\n"}, {""}},
        {"a last piece without lf is dropped", {"one\r\ntwo"}, {"one"}},
        {"a line split over sends", {"ERR", "OR :bye\r", "\n"}, {"ERROR :bye"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        TcpTransport transport;
        transport.Open("127.0.0.1", server.Port(), "");
        ASSERT_TRUE(server.WaitForClient());
        for (const auto& piece : c.pieces) {
            server.Send(piece);
            std::this_thread::sleep_for(5ms);  // separate pieces on the wire
        }
        server.CloseClient();
        const ReadResult result = ReadUntilError(transport);
        EXPECT_EQ(result.lines, c.lines);
        EXPECT_EQ(result.error, "Connection Closed Gracefully.");
        EXPECT_FALSE(transport.Connected());
        EXPECT_THROW(transport.CheckForDisconnect(), platform::Error);
    }
}

TEST(TcpTransport, the_connection_check_waits_for_the_lines_left_in_the_buffer) {
    LoopbackServer server;
    TcpTransport transport;
    transport.Open("127.0.0.1", server.Port(), "");
    ASSERT_TRUE(server.WaitForClient());
    EXPECT_NO_THROW(transport.CheckForDisconnect());
    server.Send("ERROR :Closing link\r\nlast\r\n");
    server.CloseClient();
    ASSERT_TRUE(server.WaitForClientClosed());
    EXPECT_EQ(transport.ReadLine({}), "ERROR :Closing link");
    // The close may or may not have been seen yet; a line is left, so the check stays quiet.
    EXPECT_NO_THROW(transport.CheckForDisconnect());
    EXPECT_EQ(transport.ReadLine({}), "last");
    EXPECT_THROW(transport.ReadLine({}), platform::Error);
    EXPECT_FALSE(transport.Connected());
}

TEST(TcpTransport, a_line_longer_than_the_limit_is_an_error_and_leaves_the_connection_open) {
    struct Case {
        const char* name;
        std::string data;
        bool fails;
    };
    const Case cases[] = {
        {"16384 characters", std::string(16384, 'a') + "\n", false},
        {"16383 characters and a cr", std::string(16383, 'a') + "\r\n", false},
        {"16385 characters", std::string(16385, 'a') + "\n", true},
        {"16385 without lf yet", std::string(16385, 'a'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        TcpTransport transport;
        transport.Open("127.0.0.1", server.Port(), "");
        ASSERT_TRUE(server.WaitForClient());
        server.Send(c.data);
        if (c.fails) {
            try {
                transport.ReadLine({});
                ADD_FAILURE() << "no error";
            } catch (const platform::Error& error) {
                EXPECT_STREQ(error.what(), "Max line length exceeded.");
            }
            EXPECT_TRUE(transport.Connected());
        } else {
            EXPECT_EQ(transport.ReadLine({}),
                      std::string(c.data.find('\r') == std::string::npos ? 16384 : 16383, 'a'));
        }
    }
}

TEST(TcpTransport, many_lines_larger_than_one_receive_piece_arrive_whole) {
    LoopbackServer server;
    TcpTransport transport;
    transport.Open("127.0.0.1", server.Port(), "");
    ASSERT_TRUE(server.WaitForClient());
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += ":ann!id PRIVMSG bot :message " + std::to_string(i) + "\r\n";
    ASSERT_GT(data.size(), 3 * TcpTransport::RecvBufferSize);
    auto sender = std::async(std::launch::async, [&] { return server.Send(data); });
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(transport.ReadLine({}), ":ann!id PRIVMSG bot :message " + std::to_string(i));
    }
    EXPECT_TRUE(sender.get());
}

TEST(TcpTransport, writes_each_line_with_cr_lf) {
    LoopbackServer server;
    TcpTransport transport;
    transport.Open("127.0.0.1", server.Port(), "127.0.0.1");
    ASSERT_TRUE(server.WaitForClient());
    transport.WriteLine("NICK bot");
    transport.WriteLine("");
    transport.WriteLine("USER u 127.0.0.1 127.0.0.1 :Real name");
    ASSERT_TRUE(server.WaitForLines(3));
    EXPECT_EQ(server.Lines(), (std::vector<std::string>{"NICK bot", "",
                                                        "USER u 127.0.0.1 "
                                                        "127.0.0.1 :Real name"}));
}

// A self-signed certificate for "localhost", made on the spot, with its key.
struct TestCertificate {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    TestCertificate() {
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
    }
    ~TestCertificate() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

// A server on 127.0.0.1, plain or TLS, that accepts one client and reads nothing until the test
// reads for it; its small receive buffer fills soon.
class DeafServer {
  public:
    explicit DeafServer(bool tls) {
        if (tls) {
            context_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate(context_, certificate_.certificate);
            SSL_CTX_use_PrivateKey(context_, certificate_.key);
        }
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(listen_, 1) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~DeafServer() {
        if (ssl_ != nullptr)
            SSL_free(ssl_);
        if (context_ != nullptr)
            SSL_CTX_free(context_);
        if (client_ >= 0)
            ::close(client_);
        ::close(listen_);
    }
    int Port() const { return port_; }
    // Accepts the client and, with TLS, answers its handshake; the client opens meanwhile.
    bool Accept() {
        client_ = ::accept(listen_, nullptr, nullptr);
        if (client_ < 0)
            return false;
        if (context_ == nullptr)
            return true;
        ssl_ = SSL_new(context_);
        SSL_set_fd(ssl_, client_);
        return SSL_accept(ssl_) == 1;
    }
    bool Send(const std::string& bytes) {
        if (ssl_ != nullptr)
            return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) ==
                   static_cast<int>(bytes.size());
        return ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Reads until `count` bytes of text have come in all or 10 s have passed: what came.
    std::string Receive(std::size_t count) {
        std::vector<char> piece(65536);
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            if (ssl_ == nullptr || SSL_pending(ssl_) == 0) {
                pollfd entry{client_, POLLIN, 0};
                if (::poll(&entry, 1, 100) <= 0)
                    continue;
            }
            const long n = ssl_ != nullptr
                               ? SSL_read(ssl_, piece.data(), static_cast<int>(piece.size()))
                               : ::recv(client_, piece.data(), piece.size(), 0);
            if (n <= 0)
                break;
            got.append(piece.data(), static_cast<std::size_t>(n));
        }
        return got;
    }

  private:
    TestCertificate certificate_;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
};

TEST(TcpTransport, a_server_that_reads_nothing_never_holds_up_a_write_nor_the_reading) {
    struct Case {
        const char* name;
        bool tls;
    };
    const Case cases[] = {{"plain", false}, {"TLS", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeafServer server(c.tls);
        ASSERT_NE(server.Port(), 0);
        irc::TlsOptions tls;
        tls.enabled = c.tls;
        tls.verify = false;
        TcpTransport transport(5000, tls);
        auto accepted = std::async(std::launch::async, [&] { return server.Accept(); });
        transport.Open("127.0.0.1", server.Port(), "");
        ASSERT_TRUE(accepted.get());
        // Numbered, so that a line lost, doubled or out of order shows.
        const auto line = [](std::size_t number) {
            return std::to_string(number) + std::string(400, 'x');
        };
        std::size_t total = 0;
        std::size_t lines = 0;
        // With blocking writes this loop would stop for good once the socket is full.
        while (transport.Backlog().unsent == 0 && lines < 200'000) {
            transport.WriteLine(line(lines));
            total += line(lines++).size() + 2;
        }
        ASSERT_GT(transport.Backlog().unsent, 0u) << "the socket never filled";
        for (int more = 0; more < 10; ++more) {
            transport.WriteLine(line(lines));
            total += line(lines++).size() + 2;
        }
        EXPECT_EQ(transport.Backlog().taken + transport.Backlog().unsent, total);

        // The server goes on talking, and what it says is read while the backlog waits.
        ASSERT_TRUE(server.Send("PING :x\r\n"));
        EXPECT_EQ(transport.ReadLine({}), "PING :x");
        EXPECT_GT(transport.Backlog().unsent, 0u);

        // Once the server reads again, the reading thread sends the backlog on by itself, every
        // byte once and in order of the lines.
        auto reader = std::async(std::launch::async, [&] { return transport.ReadLine({}); });
        std::string expected;
        for (std::size_t i = 0; i < lines; ++i)
            expected.append(line(i)).append("\r\n");
        ASSERT_EQ(server.Receive(total), expected);
        ASSERT_TRUE(server.Send("done\r\n"));
        ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(reader.get(), "done");
        EXPECT_EQ(transport.Backlog().unsent, 0u);
        EXPECT_EQ(transport.Backlog().taken, total);
    }
}

TEST(TcpTransport, close_wakes_a_reader_blocked_in_another_thread) {
    LoopbackServer server;
    TcpTransport transport;
    transport.Open("127.0.0.1", server.Port(), "");
    ASSERT_TRUE(server.WaitForClient());
    auto reader = std::async(std::launch::async, [&] { return ReadUntilError(transport); });
    EXPECT_EQ(reader.wait_for(100ms), std::future_status::timeout);  // blocked in the read
    transport.Close();
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    const ReadResult result = reader.get();
    EXPECT_TRUE(result.lines.empty());
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(transport.Connected());
    EXPECT_THROW(transport.WriteLine("QUIT"), irc::SocketError);
    EXPECT_TRUE(server.WaitForClientClosed());
}

TEST(TcpTransport, lines_left_in_the_buffer_are_not_read_after_the_owner_closed) {
    LoopbackServer server;
    TcpTransport transport;
    transport.Open("127.0.0.1", server.Port(), "");
    ASSERT_TRUE(server.WaitForClient());
    server.Send("one\r\ntwo\r\n");
    EXPECT_EQ(transport.ReadLine({}), "one");
    transport.Close();
    EXPECT_THROW(transport.ReadLine({}), irc::SocketError);
}

TEST(TcpTransport, a_read_time_limit_gives_an_empty_line) {
    LoopbackServer server;
    TcpTransport transport;
    transport.Open("127.0.0.1", server.Port(), "");
    ASSERT_TRUE(server.WaitForClient());
    ReadSettings settings;
    settings.readTimeoutMs = 50;
    EXPECT_EQ(transport.ReadLine(settings), "");
    EXPECT_TRUE(transport.Connected());
    server.SendLine("late");
    EXPECT_EQ(transport.ReadLine(settings), "late");
}

TEST(TcpTransport, open_failures_raise_socket_errors_with_the_system_text) {
    // A port that was free a moment ago: nothing listens there.
    int port = 0;
    {
        LoopbackServer probe;
        port = probe.Port();
    }
    struct Case {
        const char* name;
        std::string host;
        std::string boundIp;
        std::string text;  // empty: any text
    };
    const Case cases[] = {
        {"nobody listens", "127.0.0.1", "", "Connection refused"},
        {"bound address that is not ours", "127.0.0.1", "not an address!", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcpTransport transport;
        try {
            transport.Open(c.host, port, c.boundIp);
            ADD_FAILURE() << "no error";
        } catch (const irc::SocketError& error) {
            if (!c.text.empty()) {
                EXPECT_EQ(std::string(error.what()), c.text);
            }
            EXPECT_NE(std::string(error.what()), "");
        }
        EXPECT_FALSE(transport.Connected());
    }
}

TEST(TcpTransport, a_connect_that_gets_no_answer_gives_up_at_the_time_limit) {
    // A listener that never accepts, with its queue full: further connects get no answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    TcpTransport filler(1000);
    filler.Open("127.0.0.1", port, "");

    TcpTransport transport(200);
    const auto start = std::chrono::steady_clock::now();
    try {
        transport.Open("127.0.0.1", port, "");
        ADD_FAILURE() << "no error";
    } catch (const irc::SocketError& error) {
        EXPECT_EQ(error.Code(), ETIMEDOUT);
        EXPECT_STREQ(error.what(), std::strerror(ETIMEDOUT));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // it did give up
    EXPECT_FALSE(transport.Connected());
    ::close(listener);
}

// A listening socket on 127.0.0.1 without a serving thread: the kernel completes connections on
// its own, and a process forked while no other thread runs cannot inherit a lock that some thread
// held at the fork.
struct PlainListener {
    PlainListener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1: " << std::strerror(errno);
        port = ntohs(address.sin_port);
    }
    ~PlainListener() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

// Gives this process a host name of its own, a hosts file that holds only hostsLine, and no name
// server but the default on the loopback address, so that a lookup of the name is answered from
// the file or fails at once, and nothing is sent off the machine. False when the system does not
// allow it.
bool IsolateNameLookups(const char* hostName, const std::string& hostsLine) {
    if (::unshare(CLONE_NEWUTS | CLONE_NEWNS) != 0 ||
        ::sethostname(hostName, std::strlen(hostName)) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const auto cover = [](const char* target, const std::string& content) {
        char file[] = "/tmp/parlo-resolver-XXXXXX";
        const int fd = ::mkstemp(file);
        if (fd < 0)
            return false;
        const bool written =
            ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        ::close(fd);
        const bool covered =
            written && (::mount(file, target, nullptr, MS_BIND, nullptr) == 0 || errno == ENOENT);
        ::unlink(file);
        return covered;
    };
    return cover("/etc/resolv.conf", "") && cover("/etc/hosts", hostsLine);
}

// Runs body in a child process whose name lookups are isolated as above and returns its exit
// status; 77 means the isolation was not allowed. A child that hangs fails the test instead of
// stalling the whole run. No thread may be running in the test program at the fork, so that the
// child cannot inherit a lock that some thread held.
int RunWithIsolatedNames(const char* hostName, const std::string& hostsLine,
                         const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        if (!IsolateNameLookups(hostName, hostsLine))
            ::_exit(77);
        try {
            ::_exit(body());
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << "the child did not finish within a minute";
        return -1;
    }
    if (ended != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the child did not exit normally";
        return -1;
    }
    return WEXITSTATUS(status);
}

constexpr const char* kNoIsolation =
    "no permission to give a child a host name and name servers of its own";

// The address is looked up by the machine's own name; here the name is in the hosts file only,
// so the answer is known and the lookup never leaves the machine.
TEST(TcpTransport, the_local_address_is_the_first_ipv4_address_of_the_host_name) {
    const int status = RunWithIsolatedNames("parlo-local-test", "127.0.1.7 parlo-local-test\n", [] {
        TcpTransport transport(5000);
        return transport.LocalAddress() == "127.0.1.7" ? 0 : 1;
    });
    if (status == 77)
        GTEST_SKIP() << kNoIsolation;
    EXPECT_EQ(status, 0);
}

// A machine that cannot resolve its own name must still be able to register: the address of our
// end of the connection stands in. The child gets a host name of its own that resolves nowhere.
TEST(TcpTransport, the_local_address_falls_back_to_our_end_when_the_host_name_does_not_resolve) {
    PlainListener listener;
    const int port = listener.port;
    const int status = RunWithIsolatedNames("parlo-no-such-host.invalid", "", [port] {
        TcpTransport transport(5000);
        transport.Open("127.0.0.1", port, "");
        return transport.LocalAddress() == "127.0.0.1" ? 0 : 1;
    });
    if (status == 77)
        GTEST_SKIP() << kNoIsolation;
    EXPECT_EQ(status, 0);
}

}  // namespace
