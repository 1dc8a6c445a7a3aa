// The protocol side on its own: a client that never connected, fed received lines one by one on
// the test's thread. No socket, no reader thread, no hand-over: the tables and the events follow
// the lines alone, and what it asks to send finds no connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/idirc.h"

namespace {

using irc::TIdIRC;
using Log = std::vector<std::string>;

std::string NamesOf(int count) {
    std::string names;
    for (int i = 0; i < count; ++i)
        names += (i % 10 == 0 ? "@m" : "m") + std::to_string(i) + " ";
    return names;
}

TEST(SessionAlone, lines_alone_keep_the_tables_and_raise_the_events) {
    TIdIRC session;
    session.CurrentNick = "Parlomat";
    Log events;
    session.Events.OnJoined = [&](TIdIRC&, irc::TIdIRCChannel* c) {
        events.push_back("joined " + c->Name);
    };
    session.Events.OnMessage = [&](TIdIRC& s, irc::TIdIRCUser* u, irc::TIdIRCChannel* c,
                                   const std::string& text) {
        events.push_back("message " + u->Nick + " " + (c ? c->Name : "-") + " " + text + " [" +
                         std::string(s.Tokens[2]) + "]");
    };
    session.Events.OnQuit = [&](TIdIRC&, irc::TIdIRCUser* u) {
        events.push_back("quit " + u->Nick);
    };
    Log errors;
    session.Events.OnError = [&](TIdIRC&, irc::TIdIRCUser*, const std::string&,
                                 const std::string& text) { errors.push_back(text); };
    const auto feed = [&](const std::string& line) {
        session.WorkingLine = line;
        session.DispatchLine();
    };

    feed(":Parlomat!~p@robot JOIN #big");
    feed(":srv 353 Parlomat = #big :" + NamesOf(80));
    feed(":srv 366 Parlomat #big :End of /NAMES list.");
    feed(":m7!~u@host PRIVMSG #big :hello there");
    feed(":m7!~u@host QUIT :gone");
    feed(":m8!~u@host NICK m8b");

    EXPECT_EQ(events, (Log{"joined #big", "message m7 #big hello there [#big]", "quit m7"}));
    const irc::TIdIRCChannel* big = session.Channels.Find("#big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Members.size(), 79u);
    EXPECT_EQ(big->IndexOfMember("m7"), -1);
    EXPECT_GE(big->IndexOfMember("m8b"), 0);
    EXPECT_EQ(big->Members[static_cast<std::size_t>(big->IndexOfMember("m0"))].Flags, irc::mfOp);
    // The mode query after the join and the answer to a PING ask the connection, which is none.
    feed("PING :srv");
    EXPECT_EQ(errors, (Log{"Not connected to server.", "Not connected to server."}));
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(session.ReaderThread(), nullptr);
}

}  // namespace
