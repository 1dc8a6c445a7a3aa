// The robot on today's networks, against ergo from the shared server scripts: it says it is a
// robot (bot mode), leaves a robot that says so unanswered, shows the server's standard replies
// in words, follows a strict-transport policy and logs in by certificate. Each test skips, saying
// why, where ergo is not installed.
#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/lastprofile.h"
#include "app/networkmanners.h"
#include "irc/idirc.h"
#include "irc/parsedline.h"
#include "tests/integration/robotrig.h"
#include "tests/support/ergo.h"
#include "tests/support/ircpeer.h"
#include "tests/support/ngircd.h"
#include "tests/support/processevents.h"
#include "tests/support/scriptserver.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace robottest;
using profiles::Setting;
using testsupport::FreeLoopbackPort;
using testsupport::ScriptServer;

// Must stand directly in a test body, before the rig or server is built, because GTEST_SKIP
// returns from the function it expands in; inside a helper it would leave just that helper and the
// test would go on.
#define REQUIRE_ERGO()                               \
    if (!testsupport::ErgoServer::Missing().empty()) \
    GTEST_SKIP() << "needs the shared test servers: " << testsupport::ErgoServer::Missing()
// ASSERT_TRUE leaves the test on failure, so the lines after it may use Form() and the client of a
// rig that reported itself ready.
#define REQUIRE_RIG(rig) ASSERT_TRUE((rig).Ready()) << (rig).Failure()

std::string Memo(const RobotRig& rig) {
    std::string text;
    for (const std::string& line : rig.MemoLines())
        text += line + "\n";
    return text;
}

// Searches line by line, so a text that runs over two memo lines is not found.
bool MemoHas(const RobotRig& rig, const std::string& part) {
    // One local copy supplies both begin() and end(), which must belong to the same vector.
    const std::vector<std::string> memo = rig.MemoLines();
    return std::any_of(memo.begin(), memo.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

TEST(NetworksOnErgo, the_robot_sets_bot_mode_and_the_status_line_shows_it_once_confirmed) {
    REQUIRE_ERGO();
    RobotRig rig({}, {}, RigServer::ergo);
    REQUIRE_RIG(rig);
    // The request and its confirmation are separate steps, so the status text is waited for; once
    // it shows, the MODE line must already be among the sent lines and needs no wait of its own.
    EXPECT_TRUE(rig.PumpUntil([&] {
        return rig.Form().Core().ConnectionText().find("(bot)") != std::string::npos;
    })) << rig.Form().Core().ConnectionText();
    EXPECT_TRUE(std::any_of(rig.Sent().begin(), rig.Sent().end(), [](const SentLine& sent) {
        return sent.line == std::string("MODE ") + kRobotNick + " +B";
    }));
}

TEST(NetworksOnErgo, a_message_from_a_client_in_bot_mode_is_not_answered_a_person_is) {
    REQUIRE_ERGO();
    RobotRig rig({}, {}, RigServer::ergo);
    REQUIRE_RIG(rig);
    auto other = rig.Connect("otherbot");
    other->SendLine("MODE otherbot +B");
    // The server's MODE line shows that the flag is in force before the greeting goes out; without
    // it the robot could be judging an ordinary client.
    ASSERT_TRUE(other->WaitForLine(
        [](const std::string& line) { return line.find("MODE otherbot") != std::string::npos; }));
    other->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    // The memo line proves that the robot has handled this message; otherwise the missing answer
    // checked below could just mean that it had not arrived yet.
    ASSERT_TRUE(rig.PumpUntil([&] { return MemoHas(rig, "otherbot is a robot"); }));

    auto ann = rig.Connect("ann");
    ann->SendLine(std::string("PRIVMSG ") + kRobotNick + " :hello");
    // Ann sends the same word and gets an answer, which shows that the silence towards otherbot
    // comes from its bot mode and not from a robot that answers nobody.
    ASSERT_TRUE(rig.AwaitFromRobot(*ann, "PRIVMSG", "ann").has_value());
    // By now an answer to the robot would have gone out long ago.
    for (const SentLine& sent : rig.Sent())
        EXPECT_NE(sent.line.rfind("PRIVMSG otherbot", 0), 0u) << sent.line;
    EXPECT_FALSE(std::filesystem::exists(rig.UserFile("otherbot", "otherbot.log")));
}

TEST(NetworksOnErgo, a_refusal_of_the_server_is_one_line_in_words) {
    REQUIRE_ERGO();
    RobotRig rig({{Setting::Encoding, "Windows-1252"}}, {}, RigServer::ergo);
    REQUIRE_RIG(rig);
    // In Windows-1252 the last two bytes are u umlaut and sharp s, but in UTF-8 0xFC cannot begin
    // a character, so the server has an invalid line to refuse.
    rig.Form().Core().SendRawLine(std::string("PRIVMSG ") + kCommandChannel + " :gr\xFC\xDF");
    // The match ends before the server's own explanation, so that wording may change without
    // breaking the test.
    EXPECT_TRUE(
        rig.PumpUntil([&] { return MemoHas(rig, "*** Server refused PRIVMSG (INVALID_UTF8): "); }));
}

// ergo with TLS beside the plain port, advertising a strict-transport policy for the TLS port.
struct StsErgo {
    // Both ports must stay declared above the server: members are initialised in declaration
    // order, and the server's initialiser reads them.
    int plainPort = FreeLoopbackPort();
    int tlsPort = FreeLoopbackPort();
    ScriptServer server{"ergo", {plainPort, tlsPort}, {{"ERGO_STS", "1"}}};
    std::string CaFile() const { return server.Dir() + "/tls/ca.pem"; }
};

TEST(NetworksOnErgo, strict_transport_moves_to_tls_at_once_and_a_restart_never_tries_plain) {
    REQUIRE_ERGO();
    // Declared before the rig and so destroyed after it, which keeps the server running for as
    // long as the robot exists.
    StsErgo ergo;
    ASSERT_TRUE(ergo.server.Started()) << ergo.server.Error();
    // The rig is given the plain port alone; the TLS port has to come from the server's policy.
    // The CA file lets the client check the certificate it meets there.
    RobotRig rig(ergo.plainPort, {{Setting::TLSCAFile, ergo.CaFile()}});
    REQUIRE_RIG(rig);
    irc::TIdIRC& client = rig.Form().IRCClient;
    EXPECT_FALSE(client.TlsProtocol().empty());
    EXPECT_EQ(client.Port, ergo.tlsPort);
    EXPECT_TRUE(MemoHas(rig, "asks for TLS on port " + std::to_string(ergo.tlsPort)));
    EXPECT_TRUE(rig.ErrorBoxTexts().empty());
    // Read from the settings on disk under the host name, not from the client, because this stored
    // copy is what a later connection relies on.
    const std::string stored =
        app::ProgramSettings(rig.BaseDir()).ReadString(app::kStsSection, "127.0.0.1", "");
    const auto policy = irc::ParseStoredSts(stored);
    ASSERT_TRUE(policy.has_value()) << stored;
    EXPECT_EQ(policy->port, ergo.tlsPort);
    // The end of the policy is a point in time on the same clock as SystemSeconds(), so this asks
    // for more than 500 seconds still to run.
    EXPECT_GT(policy->until, app::NetworkManners::SystemSeconds() + 500);

    // Offline and online again: the profile still names the plain port.
    rig.Form().OfflineButton()->click();
    // The first connection must be down before Online is clicked, so that the checks below speak
    // of a new one.
    ASSERT_TRUE(rig.PumpUntil([&] { return !client.IsConnected(); }));
    rig.Form().OnlineButton()->click();
    ASSERT_TRUE(rig.PumpUntil([&] { return client.Channels.Find(kCommandChannel) != nullptr; }));
    EXPECT_FALSE(client.TlsProtocol().empty());
    EXPECT_TRUE(MemoHas(rig, "with TLS on port " + std::to_string(ergo.tlsPort) +
                                 ": its strict-transport policy holds"))
        << Memo(rig);
    // The memo starts afresh with Online: a plain connection would have been told to move again.
    EXPECT_FALSE(MemoHas(rig, "asks for TLS"));
}

// A throw-away client certificate and its SHA-256 fingerprint, made with the openssl program.
struct ClientCertificate {
    testsupport::TempFolder folder;
    std::string pem;
    std::string fingerprint;
    // Stays false on each early return. A constructor cannot use ASSERT macros, so the test has to
    // check this flag before using the other fields.
    bool made = false;

    ClientCertificate() {
        const std::string key = folder.Path() + "/key.pem";
        const std::string cert = folder.Path() + "/cert.pem";
        // With -nodes the key is written without a passphrase, so the command does not stop to ask
        // for one.
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key +
                                 " -out " + cert + " -subj /CN=robotacc -days 2 2>/dev/null";
        if (std::system(make.c_str()) != 0)
            return;
        // Certificate and key go into one PEM text, which the client later takes as a single
        // setting.
        pem = testsupport::ReadBytes(cert) + testsupport::ReadBytes(key);
        const std::string print =
            "openssl x509 -noout -fingerprint -sha256 -in " + cert + " 2>/dev/null";
        FILE* out = ::popen(print.c_str(), "r");
        if (out == nullptr)
            return;
        char buffer[256] = {};
        const std::string text = std::fgets(buffer, sizeof buffer, out) ? buffer : "";
        ::pclose(out);
        // Keeps the hex digits after the equals sign, in lower case and without colons: "=AB:CD"
        // gives "abcd". The cut matters because the label before the sign contains hex digits too,
        // such as the 256 of the digest's name.
        for (const char c : text.substr(text.find('=') + 1)) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                fingerprint += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // A SHA-256 digest has 32 bytes, so 64 hex digits; empty or cut-off output from openssl
        // fails here.
        made = fingerprint.size() == 64;
    }
};

TEST(NetworksOnErgo, sasl_external_logs_in_with_a_certificate_registered_through_nickserv) {
    REQUIRE_ERGO();
    ClientCertificate certificate;
    ASSERT_TRUE(certificate.made) << "the openssl program did not make a certificate";
    const int plainPort = FreeLoopbackPort();
    const int tlsPort = FreeLoopbackPort();
    ScriptServer server("ergo", {plainPort, tlsPort}, {{"ERGO_ACCOUNTS", "robotacc:s3cret-pass"}});
    ASSERT_TRUE(server.Started()) << server.Error();

    // The account's owner adds the certificate's fingerprint.
    testsupport::IrcPeer owner(plainPort);
    ASSERT_TRUE(owner.Register("owner"));  // the account's nick is reserved for it
    owner.SendLine("PRIVMSG NickServ :IDENTIFY robotacc s3cret-pass");
    // CERT ADD works on the account that is logged in, so the login must be confirmed first. On
    // failure the last five lines are printed; with just two received, std::min gives 2 and the
    // range starts at begin() instead of before it.
    ASSERT_TRUE(owner.WaitForLine([](const std::string& l) {
        return l.find("now logged in as robotacc") != std::string::npos;
    })) << testing::PrintToString(std::vector<std::string>(owner.Received().end() -
                                                               std::min<std::ptrdiff_t>(
                                                                   5, owner.Received().size()),
                                                           owner.Received().end()));
    owner.SendLine("PRIVMSG NickServ :CERT ADD " + certificate.fingerprint);
    // Waits until the fingerprint is stored, since the client's login below depends on it.
    ASSERT_TRUE(owner.WaitForLine([](const std::string& l) {
        return l.find("NOTICE") != std::string::npos && l.find("added") != std::string::npos;
    })) << testing::PrintToString(std::vector<std::string>(owner.Received().end() -
                                                               std::min<std::ptrdiff_t>(
                                                                   3, owner.Received().size()),
                                                           owner.Received().end()));
    owner.SendLine("QUIT");

    irc::TIdIRC client;
    client.Host = "127.0.0.1";
    client.Port = tlsPort;
    client.SetNick("certbot");
    client.SetAltNick("certbot_");
    client.Tls = {true, true, server.Dir() + "/tls/ca.pem", certificate.pem};
    client.SaslAccount = "robotacc";
    // With EXTERNAL the identity comes from the certificate shown in the TLS handshake, which is
    // why no password is set here.
    client.SaslMechanism = "EXTERNAL";
    std::vector<std::string> shown;
    std::vector<std::string> notes;
    bool welcomed = false;
    client.Events.OnSend = [&](irc::TIdIRC&, const std::string& line) { shown.push_back(line); };
    client.Events.OnOperatorNote = [&](irc::TIdIRC&, const std::string& note) {
        notes.push_back(note);
    };
    std::vector<std::string> received;
    client.Events.OnReceive = [&](irc::TIdIRC&, const std::string& line) {
        received.push_back(line);
        // The || keeps the flag set once 001 has been seen, whatever lines follow.
        welcomed = welcomed || irc::ParseLine(line).command == "001";  // the line has tags
    };
    client.ConnectToServer();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return welcomed; }, 20s))
        << testing::PrintToString(received) << testing::PrintToString(shown)
        << testing::PrintToString(notes);
    EXPECT_EQ(client.LoggedInAs(), "robotacc");
    // What the owner is shown of AUTHENTICATE lines never holds their argument.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "AUTHENTICATE ****"), 2);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Logged in as robotacc"), notes.end());
    // The handlers write to locals declared after the client, which are destroyed before it, so
    // the connection is closed while they still exist.
    client.CloseConnection(true);
}

}  // namespace
