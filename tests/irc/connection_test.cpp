// Connecting, registering, closing and every line the client sends, on a scripted connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "irc/transport.h"
#include "tests/support/scriptedclient.h"

namespace {

using irc::TIdIRC;
using testsupport::ScriptedClient;

const char* StateName(irc::ConnectionState state) {
    static const char* const names[] = {"stDisconnecting", "stDisconnected", "stConnecting",
                                        "stRegistering", "stOnline"};
    return names[state];
}

// Records the operation events as text lines, in order.
void Record(TIdIRC& client, std::vector<std::string>& log) {
    client.Events.OnStateChange = [&log](TIdIRC& c) { log.push_back(StateName(c.State())); };
    client.Events.OnConnect = [&log](TIdIRC&) { log.push_back("OnConnect"); };
    client.Events.OnDisconnect = [&log](TIdIRC&) { log.push_back("OnDisconnect"); };
    client.Events.OnDisconnected = [&log](TIdIRC&) { log.push_back("OnDisconnected"); };
    client.Events.OnSend = [&log](TIdIRC&, const std::string& line) {
        log.push_back("OnSend " + line);
    };
    client.Events.OnError = [&log](TIdIRC&, irc::TIdIRCUser* user, const std::string& numeric,
                                   const std::string& text) {
        log.push_back(std::string("OnError ") + (user ? "user" : "-") + " [" + numeric + "] " +
                      text);
    };
}

TEST(ConnectToServer, sends_the_registration_lines_in_order) {
    struct Case {
        const char* name;
        std::string password;
        std::string boundIp;
        std::string serverName;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no password: the capabilities are asked for, then the nick",
         "",
         "",
         "",
         {"CAP LS 302", "NICK bot", "USER ident 127.0.0.2 127.0.0.2 :A robot"}},
        {"a password goes right after the capability request",
         "pw",
         "",
         "",
         {"CAP LS 302", "PASS pw", "NICK bot", "USER ident 127.0.0.2 127.0.0.2 :A robot"}},
        {"the bound address is the local address",
         "",
         "127.0.0.1",
         "",
         {"CAP LS 302", "NICK bot", "USER ident 127.0.0.1 127.0.0.1 :A robot"}},
        {"a known server name is the third field",
         "",
         "127.0.0.1",
         "irc.old.test",
         {"CAP LS 302", "NICK bot", "USER ident 127.0.0.1 irc.old.test :A robot"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.client.SetNick("bot");
        s.client.SetUsername("ident");
        s.client.SetRealName("A robot");
        s.client.SetPassword(c.password);
        s.client.BoundIP = c.boundIp;
        s.client.ServerName = c.serverName;
        s.client.Port = 6668;
        s.Connect();
        EXPECT_EQ(s.Server().Written(), c.lines);
        EXPECT_EQ(s.Server().Host(), "127.0.0.1");
        EXPECT_EQ(s.Server().Port(), 6668);
        EXPECT_EQ(s.Server().BoundIp(), c.boundIp);
    }
}

TEST(ConnectToServer, goes_through_the_states_and_acquires_the_own_user) {
    std::vector<std::string> log;  // outlives the client, whose end it records
    ScriptedClient s;
    Record(s.client, log);
    s.client.SetNick("bot");
    s.client.Users.Acquire("stale", "x@y");
    s.client.Channels.Add("#old");
    s.Connect();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "stConnecting", "stRegistering", "OnConnect", "OnSend CAP LS 302",
                       "OnSend NICK bot", "OnSend USER username 127.0.0.2 127.0.0.2 :Real name"}));
    EXPECT_EQ(s.client.State(), irc::stRegistering);
    EXPECT_EQ(s.client.CurrentNick, "bot");
    EXPECT_EQ(s.client.Channels.Count(), 0);
    ASSERT_EQ(s.client.Users.Count(), 1);
    ASSERT_NE(s.client.OwnUser, nullptr);
    EXPECT_EQ(s.client.OwnUser, s.client.Users.At(0));
    EXPECT_EQ(s.client.OwnUser->Nick, "bot");
    EXPECT_EQ(s.client.OwnUser->Address, "");
    EXPECT_TRUE(s.client.IsConnected());
}

TEST(ConnectToServer, a_server_name_learned_before_is_used_on_the_next_connection) {
    ScriptedClient s;
    s.client.BoundIP = "127.0.0.1";
    s.Connect();
    EXPECT_EQ(s.Server().Written().back(), "USER username 127.0.0.1 127.0.0.1 :Real name");
    s.client.ServerName = "irc.first.test";  // as the welcome numeric leaves it
    s.client.Host = "127.0.0.1";
    s.Connect();
    EXPECT_EQ(s.network.Count(), 2);
    EXPECT_EQ(s.Server().Written().back(), "USER username 127.0.0.1 irc.first.test :Real name");
}

TEST(ConnectToServer, while_connected_first_closes_without_a_quit) {
    std::vector<std::string> log;  // outlives the client, whose end it records
    ScriptedClient s;
    s.Connect();
    auto first = s.network.Last();
    Record(s.client, log);
    s.Connect();
    EXPECT_TRUE(first->ClosedByClient());
    for (const auto& line : first->Written())
        EXPECT_NE(line.rfind("QUIT", 0), 0u) << line;
    EXPECT_EQ(log, (std::vector<std::string>{
                       "stDisconnecting", "OnDisconnect", "stDisconnected", "OnDisconnected",
                       "stConnecting", "stRegistering", "OnConnect", "OnSend CAP LS 302",
                       "OnSend NICK Nick", "OnSend USER username 127.0.0.2 127.0.0.2 :Real name"}));
    EXPECT_EQ(s.client.Users.Count(), 1);
}

TEST(ConnectToServer, an_open_failure_reaches_the_caller_unchanged) {
    ScriptedClient s;
    s.network.script.openError = "Connection refused";
    s.client.Users.Acquire("stale", "");
    try {
        s.Connect();
        ADD_FAILURE() << "no error";
    } catch (const irc::SocketError& error) {
        EXPECT_STREQ(error.what(), "Connection refused");
    }
    EXPECT_EQ(s.client.State(), irc::stConnecting);
    EXPECT_FALSE(s.client.IsConnected());
    ASSERT_EQ(s.client.Users.Count(), 1);
    EXPECT_EQ(s.client.Users.At(0)->Nick, "Nick");
}

TEST(ConnectToServer, socket_errors_after_the_open_become_irc_connect_failed) {
    struct Case {
        const char* name;
        std::string localAddressError;
        int failWriteAt;
        std::size_t linesWritten;
    };
    const Case cases[] = {
        {"local address lookup fails", "Name or service not known", -1, 0},
        {"the nick line cannot be written", "", 0, 0},
        {"the user line cannot be written", "", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.network.script.localAddressError = c.localAddressError;
        s.network.script.failWriteAt = c.failWriteAt;
        try {
            s.Connect();
            ADD_FAILURE() << "no error";
        } catch (const irc::SocketError&) {
            ADD_FAILURE() << "the socket error itself";
        } catch (const platform::Error& error) {
            EXPECT_STREQ(error.what(), "IRC Connect Failed");
        }
        EXPECT_EQ(s.client.State(), irc::stRegistering);
        EXPECT_TRUE(s.client.IsConnected());
        EXPECT_EQ(s.Server().Written().size(), c.linesWritten);
    }
}

TEST(ConnectToServer, another_error_from_an_on_connect_handler_stops_before_registration) {
    ScriptedClient s;
    s.client.Events.OnConnect = [](TIdIRC&) { throw platform::Error("handler failed"); };
    try {
        s.Connect();
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "handler failed");
    }
    EXPECT_TRUE(s.Server().Written().empty());
    EXPECT_EQ(s.client.State(), irc::stRegistering);
}

TEST(ConnectToServer, an_on_connect_handler_that_closes_gets_no_registration_lines_written) {
    std::vector<std::string> log;  // outlives the client, whose end it records
    ScriptedClient s;
    Record(s.client, log);
    s.client.Events.OnConnect = [](TIdIRC& c) { c.CloseConnection(true); };
    s.Connect();
    EXPECT_TRUE(s.Server().Written().empty());
    // The senders find no connection and say so instead of raising.
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnError - [] Not connected to server."), 3);
}

TEST(CloseConnection, runs_its_steps_in_order_and_releases_the_own_user) {
    std::vector<std::string> log;  // outlives the client, whose end it records
    ScriptedClient s;
    s.Connect();
    s.client.SetState(irc::stOnline);
    Record(s.client, log);
    s.client.Events.OnDisconnect = [&](TIdIRC& c) {
        // The own record is gone already and the connection still open.
        log.push_back(std::string("OnDisconnect ") + (c.OwnUser ? "own" : "no own") +
                      (c.IsConnected() ? " open" : " closed") + " " +
                      std::to_string(c.Users.Count()));
    };
    s.client.Events.OnDisconnected = [&](TIdIRC& c) {
        log.push_back(std::string("OnDisconnected") + (c.IsConnected() ? " open" : " closed"));
    };
    s.client.CloseConnection();
    EXPECT_EQ(log, (std::vector<std::string>{"stDisconnecting", "OnDisconnect no own open 0",
                                             "stDisconnected", "OnDisconnected closed"}));
    EXPECT_TRUE(s.Server().ClosedByClient());
    EXPECT_TRUE(s.Server().Written().size() == 3u);  // no QUIT
    EXPECT_EQ(s.client.OwnUser, nullptr);
}

TEST(CloseConnection, does_nothing_unless_online_or_forced) {
    struct Case {
        const char* name;
        bool online;
        bool force;
        bool closes;
    };
    const Case cases[] = {
        {"registering, not forced", false, false, false},
        {"registering, forced", false, true, true},
        {"online, not forced", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.Connect();
        if (c.online)
            s.client.SetState(irc::stOnline);
        s.client.CloseConnection(c.force);
        EXPECT_EQ(s.client.IsConnected(), !c.closes);
        EXPECT_EQ(s.client.State() == irc::stDisconnected, c.closes);
        EXPECT_EQ(s.client.OwnUser == nullptr, c.closes);
    }
}

TEST(CloseConnection, a_second_close_does_nothing_and_a_second_forced_one_releases_nothing) {
    std::vector<std::string> log;  // outlives the client, whose end it records
    ScriptedClient s;
    s.Connect();
    s.client.SetState(irc::stOnline);
    s.client.CloseConnection();
    Record(s.client, log);
    s.client.CloseConnection();
    EXPECT_TRUE(log.empty());
    // The own record was released once; a later user of that nick is not released again.
    irc::TIdIRCUser* other = s.client.Users.Acquire("Nick", "");
    s.client.CloseConnection(true);
    EXPECT_EQ(s.client.Users.Count(), 1);
    EXPECT_EQ(s.client.Users.At(0), other);
    EXPECT_EQ(log, (std::vector<std::string>{"stDisconnecting", "OnDisconnect", "stDisconnected",
                                             "OnDisconnected"}));
}

TEST(Destruction, closes_a_connected_client_without_a_quit) {
    testsupport::FakeNetwork network;
    auto handOver = std::make_shared<testsupport::QueueHandOver>();
    std::vector<std::string> log;
    testsupport::ManualClock clock;
    auto client = std::make_unique<TIdIRC>(network.Factory(), handOver);
    client->SetClock(clock.Timers(), clock.Ticks());
    client->ConnectToServer();
    Record(*client, log);
    client.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"stDisconnecting", "OnDisconnect", "stDisconnected",
                                             "OnDisconnected"}));
    EXPECT_TRUE(network.Last()->ClosedByClient());
    EXPECT_EQ(network.Last()->Written().size(), 3u);
    handOver->Shutdown();
}

TEST(Senders, format_their_lines) {
    struct Case {
        const char* name;
        std::function<void(TIdIRC&)> send;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"raw line unchanged",
         [](TIdIRC& c) { c.SendRaw("PRIVMSG #a :x :y  z "); },
         {"PRIVMSG #a :x :y  z "}},
        {"empty raw line", [](TIdIRC& c) { c.SendRaw(""); }, {""}},
        {"private message",
         [](TIdIRC& c) { c.SendPrivMsg("ann", "hello there"); },
         {"PRIVMSG ann :hello there"}},
        {"empty private message", [](TIdIRC& c) { c.SendPrivMsg("ann", ""); }, {"PRIVMSG ann :"}},
        {"notice", [](TIdIRC& c) { c.SendNotice("#chan", ":-)"); }, {"NOTICE #chan ::-)"}},
        {"ctcp reply",
         [](TIdIRC& c) { c.SendCtcpReply("ann", "VERSION", "bot 1.0"); },
         {"NOTICE ann :\x01VERSION bot 1.0\x01"}},
        {"ctcp reply without params keeps the blank",
         [](TIdIRC& c) { c.SendCtcpReply("ann", "PING", ""); },
         {"NOTICE ann :\x01PING \x01"}},
        {"join with a key", [](TIdIRC& c) { c.JoinChannel("#room", "key"); }, {"JOIN #room key"}},
        {"join without a key", [](TIdIRC& c) { c.JoinChannel("#room", ""); }, {"JOIN #room"}},
        {"quit", [](TIdIRC& c) { c.SendQuit("Client Quit"); }, {"QUIT :Client Quit"}},
        {"quit without reason", [](TIdIRC& c) { c.SendQuit(""); }, {"QUIT :"}},
        {"mode with a parameter",
         [](TIdIRC& c) { c.SendMode("#room", "+o", "ann"); },
         {"MODE #room +o ann"}},
        {"mode without a parameter",
         [](TIdIRC& c) { c.SendMode("#room", "+t", ""); },
         {"MODE #room +t"}},
        {"mode query keeps a trailing blank",
         [](TIdIRC& c) { c.SendMode("#room", "", ""); },
         {"MODE #room "}},
        {"nick change", [](TIdIRC& c) { c.SetNick("newnick"); }, {"NICK newnick"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.Connect();
        std::vector<std::string> sent;
        s.client.Events.OnSend = [&](TIdIRC&, const std::string& line) { sent.push_back(line); };
        c.send(s.client);
        auto written = s.Server().Written();
        written.erase(written.begin(), written.begin() + 3);  // the registration
        EXPECT_EQ(written, c.lines);
        EXPECT_EQ(sent, c.lines);
    }
}

TEST(Senders, never_send_a_line_break_or_nul_inside_a_line) {
    struct Case {
        const char* name;
        std::string line;
        std::string sent;
    };
    const Case cases[] = {
        {"cr lf and a second command", "PRIVMSG a :hi\r\nQUIT :x", "PRIVMSG a :hi"},
        {"lf alone", "JOIN #a\nJOIN #b", "JOIN #a"},
        {"cr alone", "NICK a\rNICK b", "NICK a"},
        {"nul", std::string("PRIVMSG a :b\0c", 14), "PRIVMSG a :b"},
        {"break first", "\nQUIT", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.Connect();
        std::string sent = "(none)";
        s.client.Events.OnSend = [&](TIdIRC&, const std::string& line) { sent = line; };
        s.client.SendRaw(c.line);
        EXPECT_EQ(s.Server().Written().back(), c.sent);
        EXPECT_EQ(sent, c.sent);
    }
}

TEST(Senders, cut_a_raw_line_at_510_bytes) {
    ScriptedClient s;
    s.Connect();
    s.client.SendRaw("TOPIC #a :" + std::string(600, 'x'));
    s.client.SendRaw(std::string(510, 'y'));
    const auto written = s.Server().Written();
    EXPECT_EQ(written[3], "TOPIC #a :" + std::string(500, 'x'));
    EXPECT_EQ(written[4], std::string(510, 'y'));
}

// The pieces a long message was sent in, as the texts after "PRIVMSG <target> :".
std::vector<std::string> PiecesOf(const std::vector<std::string>& written,
                                  const std::string& head) {
    std::vector<std::string> pieces;
    for (std::size_t i = 3; i < written.size(); ++i) {  // after CAP LS, NICK and USER
        EXPECT_LE(written[i].size(), 510u);
        EXPECT_EQ(written[i].rfind(head, 0), 0u) << written[i];
        pieces.push_back(written[i].substr(head.size()));
    }
    return pieces;
}

// With the nick "bot" and the user name "u", a relayed line starts with at most
// ":bot!~u@" + 63 bytes of host + " ": 72 bytes of the 510 are kept free for that.
constexpr std::size_t RelayReserve = 3 + 1 + 63 + 5;

TEST(Senders, split_a_long_message_into_lines_to_the_same_target) {
    const std::string head = "PRIVMSG ann :";
    const std::size_t room = 510 - RelayReserve - head.size();  // 425
    const std::string word(100, 'w');
    const std::string fourWords = word + " " + word + " " + word + " " + word;  // 403 bytes
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"exactly fits", std::string(room, 'a'), {std::string(room, 'a')}},
        {"one byte too long, no blank: a hard cut",
         std::string(room + 1, 'a'),
         {std::string(room, 'a'), "a"}},
        {"at the last blank that fits",
         fourWords + " " + word + " tail",
         {fourWords, word + " tail"}},
        {"a blank right after the room is a break too",
         std::string(room, 'b') + " rest",
         {std::string(room, 'b'), "rest"}},
        {"long text in three lines",
         std::string(1200, 'c'),
         {std::string(room, 'c'), std::string(room, 'c'), std::string(1200 - 2 * room, 'c')}},
        {"a line break ends the text", "short\r\nQUIT :x", {"short"}},
        {"a remainder that exactly fits stays one line, blank and all",
         std::string(room, 'a') + " " + std::string(room - 5, 'b') + " cccc",
         {std::string(room, 'a'), std::string(room - 5, 'b') + " cccc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.client.SetNick("bot");
        s.client.SetUsername("u");
        s.Connect();
        s.client.SendPrivMsg("ann", c.text);
        EXPECT_EQ(PiecesOf(s.Server().Written(), head), c.pieces);
    }
}

TEST(Senders, keep_more_room_for_a_longer_nick) {
    ScriptedClient s;
    s.client.SetNick("averyveryverylongnick");  // 21 bytes instead of 3
    s.client.SetUsername("u");
    s.Connect();
    s.client.SendPrivMsg("ann", std::string(425, 'x'));
    EXPECT_EQ(PiecesOf(s.Server().Written(), "PRIVMSG ann :"),
              (std::vector<std::string>{std::string(407, 'x'), std::string(18, 'x')}));
}

// A CTCP reply is one message between two markers; a long echo is cut so that it stays one
// notice with both markers, never split into a broken first half and a plain second half.
TEST(Senders, a_ctcp_reply_stays_one_notice_with_both_markers) {
    const std::string head = "NOTICE ann :";
    const std::size_t room = 510 - RelayReserve - head.size();  // 426 for "\x01PING <args>\x01"
    const std::size_t argsRoom = room - std::string("\x01PING \x01").size();
    struct Case {
        const char* name;
        std::string params;
        std::string sentParams;
    };
    const Case cases[] = {
        {"short arguments unchanged", "12345", "12345"},
        {"arguments that just fit", std::string(argsRoom, 'p'), std::string(argsRoom, 'p')},
        {"longer arguments are cut", std::string(argsRoom + 200, 'p'), std::string(argsRoom, 'p')},
        {"a line break ends the arguments", "12\r\nQUIT :x", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.client.SetNick("bot");
        s.client.SetUsername("u");
        s.Connect();
        s.client.SendCtcpReply("ann", "PING", c.params);
        EXPECT_EQ(PiecesOf(s.Server().Written(), head),
                  (std::vector<std::string>{"\x01PING " + c.sentParams + "\x01"}));
    }
}

TEST(Senders, split_notices_the_same_way) {
    ScriptedClient s;
    s.client.SetNick("bot");
    s.client.SetUsername("u");
    s.Connect();
    s.client.SendNotice("#c", std::string(600, 'n'));
    const std::size_t room = 510 - RelayReserve - std::string("NOTICE #c :").size();  // 427
    EXPECT_EQ(PiecesOf(s.Server().Written(), "NOTICE #c :"),
              (std::vector<std::string>{std::string(room, 'n'), std::string(600 - room, 'n')}));
}

TEST(Senders, without_a_connection_report_it_and_raise_nothing) {
    struct Case {
        const char* name;
        std::function<void(TIdIRC&)> send;
    };
    const Case cases[] = {
        {"raw", [](TIdIRC& c) { c.SendRaw("PING x"); }},
        {"private message", [](TIdIRC& c) { c.SendPrivMsg("ann", "hi"); }},
        {"notice", [](TIdIRC& c) { c.SendNotice("ann", "hi"); }},
        {"ctcp reply", [](TIdIRC& c) { c.SendCtcpReply("ann", "TIME", "now"); }},
        {"join", [](TIdIRC& c) { c.JoinChannel("#a", ""); }},
        {"quit", [](TIdIRC& c) { c.SendQuit("Client Quit"); }},
        {"mode", [](TIdIRC& c) { c.SendMode("#a", "", ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;  // outlives the client, whose end it records
        ScriptedClient s;
        Record(s.client, log);
        EXPECT_NO_THROW(c.send(s.client));
        EXPECT_EQ(log, (std::vector<std::string>{"OnError - [] Not connected to server."}));
        // After a close the same holds.
        s.Connect();
        s.client.CloseConnection(true);
        log.clear();
        EXPECT_NO_THROW(c.send(s.client));
        EXPECT_EQ(log, (std::vector<std::string>{"OnError - [] Not connected to server."}));
        EXPECT_EQ(s.Server().Written().size(), 3u);
    }
}

TEST(Senders, a_failed_write_reaches_the_caller_without_on_send) {
    std::vector<std::string> log;  // outlives the client, whose end it records
    ScriptedClient s;
    s.network.script.failWriteAt = 3;  // after the registration
    s.Connect();
    Record(s.client, log);
    EXPECT_THROW(s.client.SendPrivMsg("ann", "hi"), irc::SocketError);
    EXPECT_TRUE(log.empty());
}

}  // namespace
