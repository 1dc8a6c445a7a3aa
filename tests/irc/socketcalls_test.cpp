// The TCP connection when the system answers otherwise than a healthy loopback connection does:
// interrupted calls, writes that take only part of a line, failing calls, and that every
// descriptor it opens is closed once on every way out. The connection runs against a scripted
// server on 127.0.0.1; only the system calls it makes are scripted, in front of the real ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "irc/socketcalls.h"
#include "irc/tcptransport.h"
#include "tests/support/loopbackserver.h"

namespace {

using irc::ReadSettings;
using irc::TcpTransport;
using testsupport::LoopbackServer;

// What the system answers. A call whose list of errors is not empty fails with the first of
// them (and uses it up); otherwise the real call answers.
struct ScriptedSystem {
    std::deque<int> socketErrors;
    // A connect runs for real in any case (it goes on in the background after an interruption),
    // then reports the scripted error.
    std::deque<int> connectErrors;
    std::deque<int> pollErrors;
    std::deque<int> recvErrors;
    std::deque<int> sendErrors;
    std::size_t sendAtMost = 0;  // non-zero: a send takes no more bytes than this

    std::vector<std::size_t> sent;  // the bytes each successful send took
    std::set<int> openDescriptors;  // made by socket and not closed yet
    int descriptorsMade = 0;
    int strayCloses = 0;  // closes of a descriptor that was not open

    bool AllErrorsUsed() const {
        return socketErrors.empty() && connectErrors.empty() && pollErrors.empty() &&
               recvErrors.empty() && sendErrors.empty();
    }

    irc::SocketCalls Calls() {
        irc::SocketCalls calls;
        calls.socket = [this](int domain, int type, int protocol) {
            if (Fail(socketErrors))
                return -1;
            const int fd = ::socket(domain, type, protocol);
            if (fd >= 0) {
                openDescriptors.insert(fd);
                ++descriptorsMade;
            }
            return fd;
        };
        calls.connect = [this](int fd, const sockaddr* address, socklen_t length) {
            const int result = ::connect(fd, address, length);
            return Fail(connectErrors) ? -1 : result;
        };
        calls.poll = [this](pollfd* entries, nfds_t count, int timeoutMs) {
            return Fail(pollErrors) ? -1 : ::poll(entries, count, timeoutMs);
        };
        calls.recv = [this](int fd, void* buffer, std::size_t size, int flags) -> ssize_t {
            return Fail(recvErrors) ? -1 : ::recv(fd, buffer, size, flags);
        };
        calls.send = [this](int fd, const void* data, std::size_t size, int flags) -> ssize_t {
            if (Fail(sendErrors))
                return -1;
            const ssize_t n =
                ::send(fd, data, sendAtMost > 0 ? std::min(size, sendAtMost) : size, flags);
            if (n > 0)
                sent.push_back(static_cast<std::size_t>(n));
            return n;
        };
        calls.close = [this](int fd) {
            if (openDescriptors.erase(fd) == 0)
                ++strayCloses;
            return ::close(fd);
        };
        return calls;
    }

  private:
    static bool Fail(std::deque<int>& errors) {
        if (errors.empty())
            return false;
        errno = errors.front();
        errors.pop_front();
        return true;
    }
};

// A read that waits with poll before it receives.
ReadSettings PollingRead() {
    ReadSettings settings;
    settings.readTimeoutMs = 5000;
    return settings;
}

TEST(TcpTransportSystemCalls, an_interrupted_call_is_made_again_and_the_lines_go_through) {
    struct Case {
        const char* name;
        std::deque<int> ScriptedSystem::*errors;
        bool whileConnecting;  // scripted before Open, else after it
    };
    const Case cases[] = {
        {"connect", &ScriptedSystem::connectErrors, true},
        {"poll while connecting", &ScriptedSystem::pollErrors, true},
        {"poll before a read", &ScriptedSystem::pollErrors, false},
        {"recv", &ScriptedSystem::recvErrors, false},
        {"send", &ScriptedSystem::sendErrors, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ScriptedSystem system;
        TcpTransport transport(5000, {}, system.Calls());
        if (c.whileConnecting)
            (system.*c.errors).push_back(EINTR);
        transport.Open("127.0.0.1", server.Port(), "");
        ASSERT_TRUE(server.WaitForClient());
        EXPECT_TRUE(system.AllErrorsUsed());
        if (!c.whileConnecting)
            (system.*c.errors).push_back(EINTR);
        server.SendLine("PING :x");
        EXPECT_EQ(transport.ReadLine(PollingRead()), "PING :x");
        transport.WriteLine("PONG :x");
        ASSERT_TRUE(server.WaitForLines(1));
        EXPECT_EQ(server.Lines(), (std::vector<std::string>{"PONG :x"}));
        EXPECT_TRUE(system.AllErrorsUsed());
        EXPECT_TRUE(transport.Connected());
    }
}

TEST(TcpTransportSystemCalls, a_short_write_is_completed_with_the_rest_of_the_line) {
    struct Case {
        const char* name;
        std::size_t sendAtMost;
        std::vector<std::size_t> sends;  // of "NICK somebody" with CR LF, 15 bytes
    };
    const Case cases[] = {
        {"all but the last byte first", 14, {14, 1}},
        {"four bytes at a time", 4, {4, 4, 4, 3}},
        {"one byte at a time", 1, std::vector<std::size_t>(15, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ScriptedSystem system;
        TcpTransport transport(5000, {}, system.Calls());
        transport.Open("127.0.0.1", server.Port(), "");
        ASSERT_TRUE(server.WaitForClient());
        system.sendAtMost = c.sendAtMost;
        transport.WriteLine("NICK somebody");
        system.sendAtMost = 0;
        transport.WriteLine("USER u 0 * :Some Body");
        ASSERT_TRUE(server.WaitForLines(2));
        EXPECT_EQ(server.Lines(),
                  (std::vector<std::string>{"NICK somebody", "USER u 0 * :Some Body"}));
        ASSERT_EQ(system.sent.size(), c.sends.size() + 1);
        EXPECT_EQ(std::vector<std::size_t>(system.sent.begin(), system.sent.end() - 1), c.sends);
    }
}

TEST(TcpTransportSystemCalls, a_failing_call_raises_a_socket_error_with_the_system_text) {
    enum Step { open, read, write };
    struct Case {
        const char* name;
        std::deque<int> ScriptedSystem::*errors;
        int error;
        Step step;
        bool serverSpokeFirst;
        std::string text;
        bool connectedAfter;
    };
    const std::string resetHint =
        "The server at 127.0.0.1 reset the connection before it said anything: if this port "
        "expects TLS, use TLS";
    const Case cases[] = {
        {"socket", &ScriptedSystem::socketErrors, EMFILE, open, false, std::strerror(EMFILE),
         false},
        {"connect", &ScriptedSystem::connectErrors, ECONNREFUSED, open, false,
         std::strerror(ECONNREFUSED), false},
        {"poll while connecting", &ScriptedSystem::pollErrors, ENOMEM, open, false,
         std::strerror(ENOMEM), false},
        {"recv reset before the server said anything", &ScriptedSystem::recvErrors, ECONNRESET,
         read, false, resetHint, false},
        {"recv reset after the server spoke", &ScriptedSystem::recvErrors, ECONNRESET, read, true,
         std::strerror(ECONNRESET), false},
        {"recv input error", &ScriptedSystem::recvErrors, EIO, read, true, std::strerror(EIO),
         false},
        {"send", &ScriptedSystem::sendErrors, EPIPE, write, false, std::strerror(EPIPE), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ScriptedSystem system;
        TcpTransport transport(5000, {}, system.Calls());
        try {
            if (c.step == open)
                (system.*c.errors).push_back(c.error);
            transport.Open("127.0.0.1", server.Port(), "");
            ASSERT_TRUE(server.WaitForClient());
            if (c.serverSpokeFirst) {
                server.SendLine("NOTICE * :hello");
                EXPECT_EQ(transport.ReadLine({}), "NOTICE * :hello");
            }
            (system.*c.errors).push_back(c.error);
            if (c.step == read)
                transport.ReadLine({});
            else
                transport.WriteLine("QUIT");
            ADD_FAILURE() << "no error";
        } catch (const irc::SocketError& error) {
            EXPECT_EQ(std::string(error.what()), c.text);
            EXPECT_EQ(error.Code(), c.error);
        }
        EXPECT_EQ(transport.Connected(), c.connectedAfter);
        EXPECT_TRUE(system.AllErrorsUsed());
    }
}

TEST(TcpTransportSystemCalls, every_descriptor_opened_is_closed_once_on_every_way_out) {
    enum Ending { refused, waitFails, handshakeFails, ownerCloses, destroyed, serverCloses };
    struct Case {
        const char* name;
        Ending ending;
    };
    const Case cases[] = {
        {"connect refused", refused},
        {"wait for the connect fails", waitFails},
        {"TLS handshake fails", handshakeFails},
        {"closed by the owner", ownerCloses},
        {"destroyed while connected", destroyed},
        {"closed by the server and read to the end", serverCloses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ScriptedSystem system;
        {
            irc::TlsOptions tls;
            tls.enabled = c.ending == handshakeFails;  // the server never answers the handshake
            TcpTransport transport(c.ending == handshakeFails ? 200 : 5000, tls, system.Calls());
            if (c.ending == refused)
                system.connectErrors.push_back(ECONNREFUSED);
            if (c.ending == waitFails)
                system.pollErrors.push_back(ENOMEM);
            const bool openFails =
                c.ending == refused || c.ending == waitFails || c.ending == handshakeFails;
            try {
                transport.Open("127.0.0.1", server.Port(), "");
                EXPECT_FALSE(openFails) << "no error";
                ASSERT_TRUE(server.WaitForClient());
                if (c.ending == ownerCloses)
                    transport.Close();
                if (c.ending == serverCloses) {
                    server.CloseClient();
                    EXPECT_THROW(transport.ReadLine({}), platform::Error);
                }
            } catch (const irc::SocketError&) {
                EXPECT_TRUE(openFails);
                EXPECT_FALSE(transport.Connected());
            }
            // Closed already, not only when the transport goes.
            if (c.ending == ownerCloses || c.ending == serverCloses) {
                EXPECT_TRUE(system.openDescriptors.empty());
            }
        }
        EXPECT_EQ(system.descriptorsMade, 1);
        EXPECT_TRUE(system.openDescriptors.empty());
        EXPECT_EQ(system.strayCloses, 0);
    }
}

}  // namespace
