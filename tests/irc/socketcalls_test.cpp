// The TCP connection when the system answers otherwise than a healthy loopback connection does:
// interrupted calls, writes that take only part of a line, failing calls, name lookups, the
// waits of the TLS handshake, and that every descriptor it opens is closed once on every way out.
// The connection runs against a scripted server on 127.0.0.1; only the system calls it makes are
// scripted, in front of the real ones. Names are never looked up for real: the script knows a
// few and answers the rest as unknown.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "irc/socketcalls.h"
#include "irc/tcptransport.h"
#include "tests/support/loopbackserver.h"

namespace {

using irc::ReadSettings;
using irc::TcpTransport;
using testsupport::LoopbackServer;
using namespace std::chrono_literals;

// A failed name lookup: getaddrinfo's code, and errno for EAI_SYSTEM.
struct LookupFailure {
    int code;
    // For codes other than EAI_SYSTEM this stays 0, and Lookup then sets errno to 0 along with the
    // returned code.
    int error = 0;
};

// What the system answers. A call whose list of errors is not empty fails with the first of
// them (and uses it up); otherwise the real call answers.
struct ScriptedSystem {
    std::deque<int> socketErrors;
    // A connect runs for real in any case (it goes on in the background after an interruption),
    // then reports the scripted error.
    std::deque<int> connectErrors;
    std::deque<int> pollErrors;
    // Waits for input: an error to fail with, or 0 for "the time is up". Before pollErrors.
    std::deque<int> inputWaits;
    std::deque<int> recvErrors;
    std::deque<int> sendErrors;
    std::deque<int> getsocknameErrors;
    std::size_t sendAtMost = 0;  // non-zero: a send takes no more bytes than this

    // Names the lookup knows, with their numeric address; any other name is unknown.
    std::map<std::string, std::string> names;
    std::deque<LookupFailure> lookupFailures;
    // Set: a lookup of a name waits until it is ready.
    std::optional<std::shared_future<void>> lookupsWaitFor;
    std::string hostName = "parlo-host";
    std::deque<int> gethostnameErrors;

    std::vector<std::size_t> sent;  // the bytes each successful send took
    // Filled by the socket call and emptied by close, so whatever remains after the transport is
    // gone was leaked.
    std::set<int> openDescriptors;  // made by socket and not closed yet
    int descriptorsMade = 0;
    int strayCloses = 0;  // closes of a descriptor that was not open
    // Lookups may run on a thread of their own.
    std::atomic<int> listsGiven{0};
    std::atomic<int> listsFreed{0};

    // Tests call this to prove that the scripted failures were really met, since a script nobody
    // reached would let a case pass for nothing. The lock is for lookupFailures, which Lookup may
    // shorten on another thread.
    bool AllErrorsUsed() const {
        std::lock_guard lock(lookupMutex_);
        return socketErrors.empty() && connectErrors.empty() && pollErrors.empty() &&
               inputWaits.empty() && recvErrors.empty() && sendErrors.empty() &&
               getsocknameErrors.empty() && lookupFailures.empty() && gethostnameErrors.empty();
    }

    // Waits until lookups have given at least `given` lists and every list given has been
    // freed, a left-behind lookup's too.
    bool WaitForListsFreed(int given = 0) const {
        // Equal counts alone are not enough when a lookup is still under way: 0 given and 0 freed
        // would already match. Passing given = 1 makes the wait hold on until that lookup has
        // delivered its list.
        const auto done = [&] { return listsGiven >= given && listsFreed == listsGiven; };
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // Asked once more after the loop, so running out of the five seconds yields false and the
        // test fails instead of hanging.
        return done();
    }

    // The returned calls hold a pointer to this object, so it must outlive the transport that uses
    // them; the tests declare it first for that reason. They read the script at the time of each
    // call, so a test can add errors after the transport has been built.
    irc::SocketCalls Calls() {
        irc::SocketCalls calls;
        calls.socket = [this](int domain, int type, int protocol) {
            // Fails before the real call, so no descriptor exists and descriptorsMade does not go
            // up.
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
            // The real call comes first so that a scripted errno is set last and is the one the
            // transport sees. With an empty list Fail leaves errno alone, and the real connect's
            // own code stays readable.
            const int result = ::connect(fd, address, length);
            return Fail(connectErrors) ? -1 : result;
        };
        calls.poll = [this](pollfd* entries, nfds_t count, int timeoutMs) {
            // POLLIN tells a wait for input from the wait for a connect to finish, so scripted
            // input waits are not used up while connecting. The list {EINTR, 0}, for example,
            // answers -1 with EINTR, then 0 as poll does when the time is up. Once it is empty,
            // pollErrors and then the real poll take over.
            if ((entries[0].events & POLLIN) != 0 && !inputWaits.empty()) {
                const int answer = inputWaits.front();
                inputWaits.pop_front();
                errno = answer;
                return answer == 0 ? 0 : -1;
            }
            return Fail(pollErrors) ? -1 : ::poll(entries, count, timeoutMs);
        };
        calls.getsockname = [this](int fd, sockaddr* address, socklen_t* length) {
            return Fail(getsocknameErrors) ? -1 : ::getsockname(fd, address, length);
        };
        calls.getaddrinfo = [this](const char* host, const char* service, const addrinfo* hints,
                                   addrinfo** result) {
            return Lookup(host, service, hints, result);
        };
        calls.freeaddrinfo = [this](addrinfo* list) {
            ::freeaddrinfo(list);
            // Counted after the real call, so when the two counters match, the memory has actually
            // been given back.
            ++listsFreed;
        };
        calls.gethostname = [this](char* name, std::size_t size) {
            if (Fail(gethostnameErrors))
                return -1;
            hostName.copy(name, size);
            return 0;
        };
        calls.recv = [this](int fd, void* buffer, std::size_t size, int flags) -> ssize_t {
            // A scripted failure takes nothing from the socket: bytes that have arrived stay
            // there, and a repeated recv still finds them.
            return Fail(recvErrors) ? -1 : ::recv(fd, buffer, size, flags);
        };
        calls.send = [this](int fd, const void* data, std::size_t size, int flags) -> ssize_t {
            if (Fail(sendErrors))
                return -1;
            // Shortening the size makes a real short write: the bytes beyond the limit never reach
            // the kernel, and the caller has to offer them again.
            const ssize_t n =
                ::send(fd, data, sendAtMost > 0 ? std::min(size, sendAtMost) : size, flags);
            if (n > 0)
                sent.push_back(static_cast<std::size_t>(n));
            return n;
        };
        calls.close = [this](int fd) {
            // erase returns 0 if the descriptor was not made by this script's socket call or has
            // been closed before, which is how a double close shows up.
            if (openDescriptors.erase(fd) == 0)
                ++strayCloses;
            return ::close(fd);
        };
        return calls;
    }

  private:
    int Lookup(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
        // Without AI_NUMERICHOST the caller wants a name resolved; with it, the host is only to be
        // read as an address. The two kinds are answered differently below.
        const bool byName = (hints->ai_flags & AI_NUMERICHOST) == 0;
        std::string numeric = host;
        {
            // The lock is released before the wait and the real lookup. Held any longer, a lookup
            // that is kept waiting would block AllErrorsUsed on the test's thread.
            std::lock_guard lock(lookupMutex_);
            // Scripted failures are used in order by lookups of either kind, and they hand out no
            // list, so listsGiven stays as it is.
            if (!lookupFailures.empty()) {
                const LookupFailure failure = lookupFailures.front();
                lookupFailures.pop_front();
                errno = failure.error;
                return failure.code;
            }
            const auto known = names.find(host);
            // A known name is swapped for its address in a name lookup only. Asked as an address,
            // "irc.test" stays as it is and the real call rejects it, as it also does with a name
            // missing from the map.
            if (byName && known != names.end())
                numeric = known->second;
        }
        // Lookups of plain addresses never wait here; just those by name are held until the test
        // releases them.
        if (byName && lookupsWaitFor)
            lookupsWaitFor->wait();
        addrinfo numericHints = *hints;
        // The real lookup only ever sees an address, so nothing asks a name server.
        numericHints.ai_flags |= AI_NUMERICHOST;
        const int rc = ::getaddrinfo(numeric.c_str(), service, &numericHints, result);
        // A failed lookup produces no list to free, so counting it would leave the two counters
        // apart for good.
        if (rc == 0)
            ++listsGiven;
        return rc;
    }

    // Mutable so that the const AllErrorsUsed can lock it.
    mutable std::mutex lookupMutex_;

    // Takes the next scripted error, if there is one, and puts it in errno as a failing system
    // call would. An empty list returns false and leaves errno untouched, so the real call's
    // result stands.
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
        // A pointer to member names the list to fill, so one loop body can script failures for
        // different calls.
        std::deque<int> ScriptedSystem::*errors;
        bool whileConnecting;             // scripted before Open, else after it
        bool nothingToReadFirst = false;  // the first recv finds nothing, so the read waits
    };
    const Case cases[] = {
        {"connect", &ScriptedSystem::connectErrors, true},
        {"poll while connecting", &ScriptedSystem::pollErrors, true},
        {"poll before a read", &ScriptedSystem::pollErrors, false, true},
        {"recv", &ScriptedSystem::recvErrors, false},
        {"send", &ScriptedSystem::sendErrors, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ScriptedSystem system;
        TcpTransport transport(5000, {}, system.Calls());
        // Errors for the connecting phase must be in place before Open; those for reading and
        // writing are added after it, or Open might use them up.
        if (c.whileConnecting)
            (system.*c.errors).push_back(EINTR);
        transport.Open("127.0.0.1", server.Port(), "");
        ASSERT_TRUE(server.WaitForClient());
        EXPECT_TRUE(system.AllErrorsUsed());
        // With recv reporting EAGAIN the read has to wait in poll, where the EINTR pushed below is
        // lying ready. Otherwise a line that had already arrived could be read without any wait,
        // and the case would test nothing.
        if (c.nothingToReadFirst)
            system.recvErrors.push_back(EAGAIN);
        if (!c.whileConnecting)
            (system.*c.errors).push_back(EINTR);
        server.SendLine("PING :x");
        EXPECT_EQ(transport.ReadLine(PollingRead()), "PING :x");
        transport.WriteLine("PONG :x");
        ASSERT_TRUE(server.WaitForLines(1));
        EXPECT_EQ(server.Lines(), (std::vector<std::string>{"PONG :x"}));
        // The right lines alone would not show that the interruption took place; the emptied lists
        // do.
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
        // Lifts the limit, so the second line can go out in a single send. It must arrive after
        // the last piece of the first line, never in between.
        system.sendAtMost = 0;
        transport.WriteLine("USER u 0 * :Some Body");
        ASSERT_TRUE(server.WaitForLines(2));
        EXPECT_EQ(server.Lines(),
                  (std::vector<std::string>{"NICK somebody", "USER u 0 * :Some Body"}));
        // The extra entry is the one unlimited send of the USER line. Stopping here on a wrong
        // size also keeps the end() - 1 below within a non-empty list.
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
        // Decides which text a reset gives: before the server has said anything it is the hint
        // about TLS, afterwards the system's own text. The code is ECONNRESET both times.
        bool serverSpokeFirst;
        std::string text;
        // True for the send case alone: a failed write leaves the transport connected, whereas a
        // failed open or read ends with it not connected.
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
            // For the open step the error is scripted here and Open throws, so the rest of the
            // block is skipped. For the other steps Open has to succeed first.
            if (c.step == open)
                (system.*c.errors).push_back(c.error);
            transport.Open("127.0.0.1", server.Port(), "");
            ASSERT_TRUE(server.WaitForClient());
            // The greeting is read through before the failure is scripted, so the transport has
            // already received a line when the reset comes.
            if (c.serverSpokeFirst) {
                server.SendLine("NOTICE * :hello");
                EXPECT_EQ(transport.ReadLine({}), "NOTICE * :hello");
            }
            (system.*c.errors).push_back(c.error);
            if (c.step == read)
                transport.ReadLine({});
            else
                transport.WriteLine("QUIT");
            // Reached if none of the calls above threw.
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
    enum Ending {
        refused,
        waitFails,
        handshakeFails,
        calledOff,
        ownerCloses,
        destroyed,
        serverCloses
    };
    struct Case {
        const char* name;
        Ending ending;
    };
    const Case cases[] = {
        {"connect refused", refused},
        {"wait for the connect fails", waitFails},
        {"TLS handshake fails", handshakeFails},
        {"called off by a close from another thread during the TLS handshake", calledOff},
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
            // The server never answers the handshake.
            tls.enabled = c.ending == handshakeFails || c.ending == calledOff;
            // The two handshake endings differ in what stops them: 200 ms let the time limit
            // expire, while 5000 ms leave room for the other thread's Close after 100 ms to come
            // first.
            TcpTransport transport(c.ending == handshakeFails ? 200 : 5000, tls, system.Calls());
            // Declared after the transport so that it is destroyed, and thereby joined, before it.
            // In the other order the thread could call Close on a transport that no longer exists.
            std::jthread closer;
            if (c.ending == calledOff) {
                closer = std::jthread([&transport] {
                    std::this_thread::sleep_for(100ms);
                    transport.Close();
                });
            }
            if (c.ending == refused)
                system.connectErrors.push_back(ECONNREFUSED);
            if (c.ending == waitFails)
                system.pollErrors.push_back(ENOMEM);
            // The four endings in which Open must throw. In the remaining three it returns, and
            // the connection ends later.
            const bool openFails = c.ending == refused || c.ending == waitFails ||
                                   c.ending == handshakeFails || c.ending == calledOff;
            try {
                transport.Open("127.0.0.1", server.Port(), "");
                EXPECT_FALSE(openFails) << "no error";
                ASSERT_TRUE(server.WaitForClient());
                // The destroyed ending has no step of its own: the transport is still connected
                // when its scope ends, and its destructor has to close the descriptor.
                if (c.ending == ownerCloses)
                    transport.Close();
                if (c.ending == serverCloses) {
                    server.CloseClient();
                    // Reading to the end of the stream must throw and also close our descriptor,
                    // which the check after the try block confirms without waiting for the
                    // destructor.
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
        // Checked after the transport's scope, so its destructor has run too. One descriptor made,
        // none left open and no stray close together mean exactly one close.
        EXPECT_EQ(system.descriptorsMade, 1);
        EXPECT_TRUE(system.openDescriptors.empty());
        EXPECT_EQ(system.strayCloses, 0);
    }
}

// The failure of a lookup as the connection reports it.
std::string OpenError(TcpTransport& transport, const std::string& host, int port,
                      const std::string& boundIp, int& code) {
    // Returns the error's text and sets code. When Open succeeds the text is empty and code is
    // left alone, which is why the callers start it at 0.
    try {
        transport.Open(host, port, boundIp);
    } catch (const irc::SocketError& error) {
        code = error.Code();
        return error.what();
    }
    return {};
}

TEST(TcpTransportSystemCalls, host_and_bound_address_are_looked_up_through_the_seam) {
    struct Case {
        const char* name;
        std::string host;
        std::string boundIp;
        // Used up in order by successive lookups. For "irc.test" the first EAI_NONAME answers the
        // attempt to read it as an address, and the second entry answers the lookup by name.
        std::deque<LookupFailure> failures;
        std::string error;  // empty: the connection is made
        // Normally getaddrinfo's code, but for EAI_SYSTEM the errno behind it: the pair
        // {EAI_SYSTEM, EMFILE} must come out as EMFILE with strerror's text.
        int code;
    };
    const Case cases[] = {
        {"an address", "127.0.0.1", "", {}, "", 0},
        {"a name", "irc.test", "", {}, "", 0},
        {"a name for the address to bind to", "127.0.0.1", "local.test", {}, "", 0},
        {"an unknown name", "nobody.test", "", {}, gai_strerror(EAI_NONAME), EAI_NONAME},
        {"an unknown address to bind to",
         "127.0.0.1",
         "nobody.test",
         {},
         gai_strerror(EAI_NONAME),
         EAI_NONAME},
        {"an address lookup that fails otherwise is not tried as a name",
         "127.0.0.1",
         "",
         {{EAI_MEMORY}},
         gai_strerror(EAI_MEMORY),
         EAI_MEMORY},
        {"the name lookup fails in the system",
         "irc.test",
         "",
         {{EAI_NONAME}, {EAI_SYSTEM, EMFILE}},
         std::strerror(EMFILE),
         EMFILE},
        {"the name lookup fails for a while",
         "irc.test",
         "",
         {{EAI_NONAME}, {EAI_AGAIN}},
         gai_strerror(EAI_AGAIN),
         EAI_AGAIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ScriptedSystem system;
        system.names = {{"irc.test", "127.0.0.1"}, {"local.test", "127.0.0.1"}};
        system.lookupFailures = c.failures;
        {
            TcpTransport transport(5000, {}, system.Calls());
            int code = 0;
            EXPECT_EQ(OpenError(transport, c.host, server.Port(), c.boundIp, code), c.error);
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(transport.Connected(), c.error.empty());
            if (c.error.empty()) {
                ASSERT_TRUE(server.WaitForClient());
                // A line that arrives shows that the connection works, beyond Connected() saying
                // so.
                transport.WriteLine("NICK somebody");
                ASSERT_TRUE(server.WaitForLines(1));
            }
        }
        EXPECT_TRUE(system.AllErrorsUsed());
        EXPECT_TRUE(system.WaitForListsFreed());
        EXPECT_TRUE(system.openDescriptors.empty());
    }
}

TEST(TcpTransportSystemCalls, a_name_lookup_past_the_time_limit_is_left_to_free_its_own_result) {
    LoopbackServer server;
    ScriptedSystem system;
    system.names = {{"irc.test", "127.0.0.1"}};
    // Keeps the name lookup blocked until set_value, so the 100 ms limit is sure to pass first.
    std::promise<void> answer;
    system.lookupsWaitFor = answer.get_future().share();
    {
        TcpTransport transport(100, {}, system.Calls());
        int code = 0;
        EXPECT_EQ(OpenError(transport, "irc.test", server.Port(), "", code),
                  std::strerror(ETIMEDOUT));
        EXPECT_EQ(code, ETIMEDOUT);
        EXPECT_FALSE(transport.Connected());
    }
    // The lookup had not answered, so the attempt ended before any socket was made.
    EXPECT_EQ(system.descriptorsMade, 0);
    answer.set_value();  // the lookup answers after all, with nobody waiting for it
    // Asks for at least one list because the released lookup may not have run yet; with 0 the wait
    // could end at once on two zero counters.
    EXPECT_TRUE(system.WaitForListsFreed(1));
    // Reading "irc.test" as an address fails and gives no list, so the one counted here belongs to
    // the late name lookup.
    EXPECT_EQ(system.listsGiven, 1);
}

TEST(TcpTransportSystemCalls, the_local_address_comes_from_the_host_name_or_our_end) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> names;
        std::deque<int> gethostnameErrors;
        bool connected;
        std::deque<int> getsocknameErrors;
        std::string address;  // empty: an error is raised
        std::string error;
    };
    const std::map<std::string, std::string> known = {{"parlo-host", "127.0.1.7"}};
    const std::map<std::string, std::string> onlyIpv6 = {{"parlo-host", "::1"}};
    const Case cases[] = {
        {"the host name's address", known, {}, false, {}, "127.0.1.7", ""},
        {"the host name's address while connected", known, {}, true, {}, "127.0.1.7", ""},
        {"an unknown host name: our end", {}, {}, true, {}, "127.0.0.1", ""},
        {"a host name without an IPv4 address: our end", onlyIpv6, {}, true, {}, "127.0.0.1", ""},
        {"no host name: our end", known, {ENAMETOOLONG}, true, {}, "127.0.0.1", ""},
        {"an unknown host name and no connection", {}, {}, false, {}, "", gai_strerror(EAI_NONAME)},
        {"no host name and no connection",
         known,
         {ENAMETOOLONG},
         false,
         {},
         "",
         std::strerror(ENAMETOOLONG)},
        {"an unknown host name and our end cannot be told",
         {},
         {},
         true,
         {ENOBUFS},
         "",
         gai_strerror(EAI_NONAME)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ScriptedSystem system;
        system.names = c.names;
        TcpTransport transport(5000, {}, system.Calls());
        if (c.connected) {
            transport.Open("127.0.0.1", server.Port(), "");
            ASSERT_TRUE(server.WaitForClient());
        }
        // Scripted after Open, so these errors are there for the calls LocalAddress makes.
        system.gethostnameErrors = c.gethostnameErrors;
        system.getsocknameErrors = c.getsocknameErrors;
        try {
            EXPECT_EQ(transport.LocalAddress(), c.address);
            EXPECT_TRUE(c.error.empty()) << "no error";
        } catch (const irc::SocketError& error) {
            // When both sources fail, the first failure is the one reported: with ENOBUFS from
            // getsockname the text is still that of the unknown host name.
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        // Shows that the fallback was really tried, since a getsockname error that nobody met
        // would still be in its list.
        EXPECT_TRUE(system.AllErrorsUsed());
        EXPECT_TRUE(system.WaitForListsFreed());
    }
}

// The server never answers the TLS greeting, so the handshake waits for input until a scripted
// wait ends it.
TEST(TcpTransportSystemCalls, the_tls_handshake_waits_through_the_seam) {
    struct Case {
        const char* name;
        std::deque<int> inputWaits;
        std::string error;
    };
    const std::string prefix = "TLS handshake with 127.0.0.1 failed: ";
    const Case cases[] = {
        {"the time is up", {0}, prefix + std::strerror(ETIMEDOUT)},
        {"the wait fails", {ENOMEM}, prefix + std::strerror(ENOMEM)},
        {"an interrupted wait is made again", {EINTR, EINTR, 0}, prefix + std::strerror(ETIMEDOUT)},
        {"an interrupted wait that then fails", {EINTR, EBADF}, prefix + std::strerror(EBADF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        ScriptedSystem system;
        // In place before Open, yet the wait for the TCP connect does not touch them unless it
        // polls for input.
        system.inputWaits = c.inputWaits;
        {
            irc::TlsOptions tls;
            tls.enabled = true;
            tls.verify = false;
            TcpTransport transport(5000, tls, system.Calls());
            int code = 0;
            EXPECT_EQ(OpenError(transport, "127.0.0.1", server.Port(), "", code), c.error);
            // The code is EPROTO in all four cases; the actual cause, such as ETIMEDOUT or ENOMEM,
            // appears only at the end of the text.
            EXPECT_EQ(code, EPROTO);
            EXPECT_FALSE(transport.Connected());
        }
        // Counts the waits as well: {EINTR, EINTR, 0} is used up only if the handshake polled
        // three times, twice again after an interruption.
        EXPECT_TRUE(system.AllErrorsUsed());
        EXPECT_EQ(system.descriptorsMade, 1);
        EXPECT_TRUE(system.openDescriptors.empty());
    }
}

}  // namespace
