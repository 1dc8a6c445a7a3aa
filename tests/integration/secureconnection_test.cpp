// TLS and the SASL login against real servers on 127.0.0.1: ngircd serving TLS with a test CA,
// and ergo with a registered account. Both come from the shared server scripts; a test skips,
// saying why, where they are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "irc/tcptransport.h"
#include "platform/error.h"
#include "tests/support/ircpeer.h"
#include "tests/support/ngircd.h"
#include "tests/support/processevents.h"
#include "tests/support/scriptserver.h"

namespace {

using namespace std::chrono_literals;
using testsupport::FreeLoopbackPort;
using testsupport::IrcPeer;
using testsupport::ProcessEventsUntil;
using testsupport::ScriptServer;

constexpr std::chrono::milliseconds kServerTimeout = 15s;

// The certificate the TLS port serves.
enum class ServerCertificate {
    ForThisHost,   // the test CA's, for localhost and 127.0.0.1
    SelfSigned,    // for localhost and 127.0.0.1, but no CA vouches for it
    ForOtherHost,  // the test CA's, but for other.test and 127.0.0.2
};

// The certificate is chosen through the start script's environment, so it is fixed for the life of
// a server and another one needs another TlsNgircd. ForThisHost is the script's default and sets
// no variable.
std::vector<testsupport::EnvironmentVariable> EnvironmentFor(ServerCertificate certificate) {
    switch (certificate) {
        case ServerCertificate::SelfSigned:
            return {{"NGIRCD_SELFSIGNED", "1"}};
        case ServerCertificate::ForOtherHost:
            return {{"NGIRCD_OTHERNAME", "1"}};
        case ServerCertificate::ForThisHost:
            break;
    }
    return {};
}

// ngircd with TLS on one port and plain text on the next.
struct TlsNgircd {
    // Members are initialised in the order they are declared, and the server's constructor uses
    // both ports, so they must stay above it.
    int tlsPort = FreeLoopbackPort();
    int plainPort = FreeLoopbackPort();
    ScriptServer server;

    // The TLS port comes first in the list; SaslErgo passes its ports to its own script the other
    // way round.
    explicit TlsNgircd(ServerCertificate certificate = ServerCertificate::ForThisHost)
        : server("ngircd-tls", {tlsPort, plainPort}, EnvironmentFor(certificate)) {}
    std::string CaFile() const { return server.Dir() + "/tls/ca.pem"; }
};

// The robot's client with what its owner sees of it.
struct Robot {
    irc::TIdIRC client;
    std::vector<std::string> received;
    std::vector<std::string> shown;  // sent lines as OnSend shows them
    std::vector<std::string> notes;
    std::vector<std::string> messages;

    // Only prepares the client: tests change Host, Tls and the SASL fields afterwards and then
    // call ConnectToServer() themselves. The callbacks hold this, so a Robot must stay where it
    // was constructed and not be copied or moved.
    Robot(int port, const std::string& nick) {
        client.Host = "127.0.0.1";
        client.Port = port;
        client.SetNick(nick);
        // The nick to fall back on: "robotacc" gives "robotacc_", which the wrong-password test
        // expects to end up with.
        client.SetAltNick(nick + "_");
        client.SetUsername("parlo");
        client.SetRealName("Parlo test robot");
        client.Events.OnReceive = [this](irc::TIdIRC&, const std::string& line) {
            received.push_back(line);
        };
        client.Events.OnSend = [this](irc::TIdIRC&, const std::string& line) {
            shown.push_back(line);
        };
        client.Events.OnOperatorNote = [this](irc::TIdIRC&, const std::string& note) {
            notes.push_back(note);
        };
        // The channel is ignored, so private and channel messages are recorded alike, for example
        // as "ann: hello over TLS".
        client.Events.OnMessage = [this](irc::TIdIRC&, irc::TIdIRCUser* user, irc::TIdIRCChannel*,
                                         const std::string& text) {
            messages.push_back(user->Nick + ": " + text);
        };
    }

    // Looks through everything received since the robot was made and consumes nothing, so it can
    // be asked after a wait about a line that came earlier.
    bool Got(const std::string& command) const {
        return std::any_of(received.begin(), received.end(), [&](const std::string& line) {
            return IrcPeer::CommandOf(line) == command;
        });
    }
    // Succeeds at once when the command has already arrived, so it cannot be used to wait for a
    // second line of the same kind.
    bool WaitFor(const std::string& command) {
        return ProcessEventsUntil([&] { return Got(command); }, kServerTimeout);
    }
    // Compares only the start, because notes can end in details that vary, such as a protocol
    // version or the server's reason.
    bool Noted(const std::string& start) const {
        return std::any_of(notes.begin(), notes.end(),
                           [&](const std::string& note) { return note.rfind(start, 0) == 0; });
    }
};

// Turns the outcome into text, so one comparison covers both the refusal and its wording. A
// certificate accepted by mistake shows up as "(connected)" against the expected message.
// Exceptions of other types pass through and fail the test.
std::string ConnectError(irc::TIdIRC& client) {
    try {
        client.ConnectToServer();
    } catch (const platform::Error& error) {
        return error.what();
    }
    return "(connected)";
}

// A macro because GTEST_SKIP() returns from the function it stands in; inside a helper it would
// leave only the helper and the test would run on. It comes first in each test, before any server
// is started.
#define SKIP_UNLESS_PRESENT(path)                                         \
    do {                                                                  \
        const std::string missing = ScriptServer::Missing(path);          \
        if (!missing.empty())                                             \
            GTEST_SKIP() << "needs the shared test servers: " << missing; \
    } while (false)

TEST(TlsAgainstNgircd, with_the_test_ca_the_robot_registers_and_talks_over_tls) {
    SKIP_UNLESS_PRESENT("start-ngircd-tls.sh");
    TlsNgircd ngircd;
    ASSERT_TRUE(ngircd.server.Started()) << ngircd.server.Error();
    Robot robot(ngircd.tlsPort, "Parlomat");
    // The values are TLS on, certificate check on, and the CA file to trust.
    robot.client.Tls = {true, true, ngircd.CaFile()};

    robot.client.ConnectToServer();
    ASSERT_TRUE(robot.WaitFor("001"));
    EXPECT_EQ(robot.client.State(), irc::stOnline);
    // The prefix stops before the minor version, so TLS 1.2 and 1.3 both pass; which one is agreed
    // depends on the libraries on both sides.
    ASSERT_TRUE(robot.Noted("Connected with TLS (TLSv1."))
        << (robot.notes.empty() ? "no note" : robot.notes.front());

    // A user on the plain port of the same server talks to the robot and hears its answer.
    IrcPeer ann(ngircd.plainPort);
    ASSERT_TRUE(ann.Register("ann"));
    ASSERT_TRUE(ann.SendLine("PRIVMSG Parlomat :hello over TLS"));
    // ann's line reaches the robot only while events are processed, so this wait has to pump them
    // rather than sleep.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !robot.messages.empty(); }, kServerTimeout));
    EXPECT_EQ(robot.messages.front(), "ann: hello over TLS");
    robot.client.SendPrivMsg("ann", "hello ann");
    EXPECT_TRUE(ann.WaitForLine([](const std::string& line) {
        return line.find(" PRIVMSG ann :hello ann") != std::string::npos;
    }));

    robot.client.SendQuit("Client Quit");
    // The server answers QUIT with ERROR before it closes, which shows that the quit line went out
    // over TLS and was understood.
    ASSERT_TRUE(robot.WaitFor("ERROR"));
}

TEST(TlsAgainstNgircd, the_host_name_in_the_certificate_is_accepted_by_name_too) {
    SKIP_UNLESS_PRESENT("start-ngircd-tls.sh");
    TlsNgircd ngircd;
    ASSERT_TRUE(ngircd.server.Started()) << ngircd.server.Error();
    Robot robot(ngircd.tlsPort, "Parlomat");
    // Replaces the address set by the constructor, so the certificate is now matched by its DNS
    // name instead of its IP address.
    robot.client.Host = "localhost";
    robot.client.Tls = {true, true, ngircd.CaFile()};
    robot.client.ConnectToServer();
    EXPECT_TRUE(robot.WaitFor("001"));
}

TEST(TlsAgainstNgircd, refuses_certificates_it_cannot_trust_with_the_host_and_the_reason) {
    SKIP_UNLESS_PRESENT("start-ngircd-tls.sh");
    struct Case {
        const char* name;
        ServerCertificate certificate;
        bool withCaFile;
        const char* caFile;  // used instead of the test CA when set
        std::string message;
    };
    // Each row breaks the trust in another way: an issuer nobody told the client about, a
    // certificate the given CA did not sign, and a CA file that cannot be opened. The messages are
    // compared whole, so a TLS library that words the reason differently fails the row.
    const Case cases[] = {
        {"the system store does not know the test CA", ServerCertificate::ForThisHost, false,
         nullptr, "Certificate of 127.0.0.1 not trusted: unable to get local issuer certificate"},
        {"a self-signed certificate", ServerCertificate::SelfSigned, true, nullptr,
         "Certificate of 127.0.0.1 not trusted: self-signed certificate"},
        {"a CA file that does not exist", ServerCertificate::ForThisHost, true,
         "/nonexistent/ca.pem",
         "The CA file /nonexistent/ca.pem cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server of its own for each row, since the certificate cannot change while one runs.
        TlsNgircd ngircd(c.certificate);
        ASSERT_TRUE(ngircd.server.Started()) << ngircd.server.Error();
        Robot robot(ngircd.tlsPort, "Parlomat");
        // An explicit path wins over the test CA, as in the third row. With neither, as in the
        // first row, no CA file is named and the system store decides.
        const std::string caFile =
            c.caFile != nullptr ? c.caFile : (c.withCaFile ? ngircd.CaFile() : "");
        robot.client.Tls = {true, true, caFile};
        EXPECT_EQ(ConnectError(robot.client), c.message);
        EXPECT_FALSE(robot.client.IsConnected());
        // The refusal has to come before registration, so not even NICK may have been sent. The
        // streamed front() is evaluated only when the check fails, which is when shown has a line.
        EXPECT_TRUE(robot.shown.empty()) << robot.shown.front();
    }
}

// The case the host check exists for: whoever holds any certificate the trusted CA signed could
// otherwise sit between the robot and its server and read the SASL password.
TEST(TlsAgainstNgircd, a_certificate_the_trusted_ca_made_for_another_host_is_refused) {
    SKIP_UNLESS_PRESENT("start-ngircd-tls.sh");
    struct Case {
        const char* name;
        const char* host;
        std::string message;
    };
    const Case cases[] = {
        {"reached by address", "127.0.0.1",
         "Certificate of 127.0.0.1 not trusted: IP address mismatch"},
        {"reached by name", "localhost", "Certificate of localhost not trusted: hostname mismatch"},
    };
    // One server is enough for both rows, because only the host the robot asks for changes.
    TlsNgircd ngircd(ServerCertificate::ForOtherHost);
    ASSERT_TRUE(ngircd.server.Started()) << ngircd.server.Error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Robot robot(ngircd.tlsPort, "Parlomat");
        robot.client.Host = c.host;
        robot.client.Tls = {true, true, ngircd.CaFile()};
        // With a login configured, the empty list of sent lines below also shows that no part of
        // the SASL exchange began before the refusal.
        robot.client.SaslAccount = "robotacc";
        robot.client.SaslPassword = "s3cret-pass";
        EXPECT_EQ(ConnectError(robot.client), c.message);
        EXPECT_FALSE(robot.client.IsConnected());
        EXPECT_TRUE(robot.shown.empty()) << robot.shown.front();
    }
}

TEST(TlsAgainstNgircd, without_the_check_it_connects_to_a_certificate_it_does_not_know) {
    SKIP_UNLESS_PRESENT("start-ngircd-tls.sh");
    TlsNgircd ngircd(ServerCertificate::SelfSigned);
    ASSERT_TRUE(ngircd.server.Started()) << ngircd.server.Error();
    Robot robot(ngircd.tlsPort, "Parlomat");
    // The check is off and no CA is named. The same self-signed certificate is refused in the test
    // above when the check is on, so the switch alone makes the difference.
    robot.client.Tls = {true, false, ""};
    robot.client.ConnectToServer();
    EXPECT_TRUE(robot.WaitFor("001"));
}

TEST(TlsAgainstNgircd, the_wrong_kind_of_port_fails_clearly_within_the_connect_limit) {
    SKIP_UNLESS_PRESENT("start-ngircd-tls.sh");
    TlsNgircd ngircd;
    ASSERT_TRUE(ngircd.server.Started()) << ngircd.server.Error();
    // Short enough that the row which has to run into the limit does not hold up the suite.
    constexpr int kLimitMs = 3000;
    struct Case {
        const char* name;
        bool tls;
        bool toTlsPort;
        std::vector<std::string> expected;  // one of these: which one depends on timing
    };
    const Case cases[] = {
        {"TLS to the plain-text port",
         true,
         false,
         {"TLS handshake with 127.0.0.1 failed: Connection timed out"}},
        {"plain text to the TLS port",
         false,
         true,
         {"The server at 127.0.0.1 answered in TLS: use TLS for this port",
          "The server at 127.0.0.1 reset the connection before it said anything: if this port "
          "expects TLS, use TLS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The transport is used without the IRC client, so the test can set the connect limit and
        // see the error as it is thrown. The CA file is valid in both rows, which leaves the kind
        // of port as the only thing wrong.
        irc::TcpTransport transport(kLimitMs, irc::TlsOptions{c.tls, true, ngircd.CaFile()});
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        try {
            transport.Open("127.0.0.1", c.toTlsPort ? ngircd.tlsPort : ngircd.plainPort, "");
            // One line: a TLS server resets the connection after it, so a second write could
            // meet the reset before the reader does.
            transport.WriteLine("NICK wrongport");
            // Reading is expected to end in an exception. The bound keeps the test from running on
            // if lines do arrive, and the text set afterwards is in no row's list, so that outcome
            // fails.
            for (int i = 0; i < 20; ++i)
                transport.ReadLine(irc::ReadSettings{});
            error = "(read 20 lines)";
        } catch (const platform::Error& e) {
            error = e.what();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), error), c.expected.end())
            << error;
        // The limit plus 2 s of slack for a busy machine: 3000 + 2000 gives 5000 ms. A connection
        // attempt that ignored its limit would go past this.
        EXPECT_LT(took, std::chrono::milliseconds(kLimitMs + 2000));
    }
}

// ergo with the account robotacc / s3cret-pass, plain and TLS.
struct SaslErgo {
    // Both ports must be declared before the server, whose initialiser reads them. The plain port
    // comes first in its list.
    int plainPort = FreeLoopbackPort();
    int tlsPort = FreeLoopbackPort();
    ScriptServer server{"ergo-sasl", {plainPort, tlsPort}};
    std::string CaFile() const { return server.Dir() + "/tls/ca.pem"; }
};

TEST(SaslAgainstErgo, the_right_password_logs_in_over_tls_under_the_accounts_nick) {
    SKIP_UNLESS_PRESENT("ergo/ergo");
    SaslErgo ergo;
    ASSERT_TRUE(ergo.server.Started()) << ergo.server.Error();
    // The robot asks for "Parlomat" but ends up as "robotacc" below, because this server gives a
    // logged-in user the nick of the account.
    Robot robot(ergo.tlsPort, "Parlomat");
    robot.client.Tls = {true, true, ergo.CaFile()};
    robot.client.SaslAccount = "robotacc";
    robot.client.SaslPassword = "s3cret-pass";

    robot.client.ConnectToServer();
    ASSERT_TRUE(robot.WaitFor("001"));
    // 903 reports a successful SASL login. It comes before 001, since the login takes place during
    // registration, so after the wait above no further waiting is needed.
    EXPECT_TRUE(robot.Got("903"));
    EXPECT_EQ(robot.client.CurrentNick, "robotacc");
    EXPECT_TRUE(robot.Noted("Connected with TLS (TLSv1."));
    EXPECT_TRUE(robot.Noted("Logged in as robotacc"));
    EXPECT_FALSE(robot.Noted("SASL login failed"));
    // The masked line shows that the password step took place. The loop after it checks that the
    // password appears in none of the lines handed to OnSend, which is what the owner gets to see.
    EXPECT_NE(std::find(robot.shown.begin(), robot.shown.end(), "AUTHENTICATE ****"),
              robot.shown.end());
    for (const std::string& line : robot.shown)
        EXPECT_EQ(line.find("s3cret-pass"), std::string::npos) << line;
}

TEST(SaslAgainstErgo, a_wrong_password_is_one_note_and_the_robot_registers_under_another_nick) {
    SKIP_UNLESS_PRESENT("ergo/ergo");
    SaslErgo ergo;
    ASSERT_TRUE(ergo.server.Started()) << ergo.server.Error();
    // The robot asks for the account's own nick, which the server does not let it keep without a
    // login. It therefore has to fall back on the alternative nick, "robotacc_".
    Robot robot(ergo.plainPort, "robotacc");
    robot.client.SaslAccount = "robotacc";
    robot.client.SaslPassword = "wrong-pass";
    // Needed on the plain port: without it the password would be held back and the server would
    // never have a wrong one to reject.
    robot.client.SaslWithoutTLS = true;

    robot.client.ConnectToServer();
    ASSERT_TRUE(robot.WaitFor("001"));
    // 904 is the server's rejection. Registration still reaches 001, so a failed login does not
    // cost the connection.
    EXPECT_TRUE(robot.Got("904"));
    // Counted rather than merely found, because the operator should be told once and not again for
    // each later step of the failed login.
    EXPECT_EQ(std::count_if(robot.notes.begin(), robot.notes.end(),
                            [](const std::string& note) {
                                return note.rfind("SASL login failed: ", 0) == 0;
                            }),
              1);
    EXPECT_EQ(robot.client.CurrentNick, "robotacc_");
    EXPECT_TRUE(robot.Noted("Connected without TLS"));
    EXPECT_FALSE(robot.Noted("Logged in as"));
}

// SaslWithoutTLS keeps its default here. The robot must still register, under its own nick, and
// tell the operator why it did not log in.
TEST(SaslAgainstErgo, over_plain_text_the_password_stays_home_unless_allowed) {
    SKIP_UNLESS_PRESENT("ergo/ergo");
    SaslErgo ergo;
    ASSERT_TRUE(ergo.server.Started()) << ergo.server.Error();
    Robot robot(ergo.plainPort, "Parlomat");
    robot.client.SaslAccount = "robotacc";
    robot.client.SaslPassword = "s3cret-pass";

    robot.client.ConnectToServer();
    ASSERT_TRUE(robot.WaitFor("001"));
    // The server sends AUTHENTICATE only in reply to a client that has begun a login, so its
    // absence shows that none was begun. The loop below checks the same from the robot's side.
    EXPECT_FALSE(robot.Got("AUTHENTICATE"));
    EXPECT_EQ(robot.client.CurrentNick, "Parlomat");
    EXPECT_TRUE(robot.Noted("The SASL password is not sent over a connection without TLS"));
    for (const std::string& line : robot.shown)
        EXPECT_EQ(line.rfind("AUTHENTICATE", 0), std::string::npos) << line;
}

TEST(SaslAgainstErgo, over_unchecked_tls_the_password_goes_only_when_login_without_tls_is_allowed) {
    SKIP_UNLESS_PRESENT("ergo/ergo");
    SaslErgo ergo;
    ASSERT_TRUE(ergo.server.Started()) << ergo.server.Error();
    // Only the permission differs between the rows; server, account and password are the same, so
    // the outcome depends on SaslWithoutTLS alone.
    struct Case {
        const char* name;
        bool withoutTls;
        bool loggedIn;
    } cases[] = {
        {"not allowed: the password stays home", false, false},
        {"allowed: the operator's choice", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Robot robot(ergo.tlsPort, "Parlomat");
        // The connection is encrypted, but nothing proves who is at the other end, so for the
        // password it counts like a connection without TLS.
        robot.client.Tls = {true, /*verify=*/false, ""};
        robot.client.SaslAccount = "robotacc";
        robot.client.SaslPassword = "s3cret-pass";
        robot.client.SaslWithoutTLS = c.withoutTls;

        robot.client.ConnectToServer();
        ASSERT_TRUE(robot.WaitFor("001"));
        EXPECT_TRUE(robot.Noted("Connected with TLS (TLSv1."));
        // The three checks move together: with permission there is a login, no warning and an
        // AUTHENTICATE from the server; without it there is only the warning. Its text differs
        // from the one for plain text, so the operator learns which condition was not met.
        EXPECT_EQ(robot.Noted("Logged in as robotacc"), c.loggedIn);
        EXPECT_EQ(robot.Noted("The SASL password is not sent over a connection whose certificate "
                              "is not verified"),
                  !c.loggedIn);
        EXPECT_EQ(robot.Got("AUTHENTICATE"), c.loggedIn);
    }
}

}  // namespace
