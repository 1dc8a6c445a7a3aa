// The server's numeric replies: their reply names and composed texts, and what they change.
#include <gtest/gtest.h>

#include "tests/irc/inboundfixture.h"

namespace {

using inboundtest::InboundClient;
using Log = std::vector<std::string>;

// Each row sends one raw line to a client that is already online and compares the whole log, so an
// extra event fails the row too. Known replies show the number as a value, so 006 becomes 6 and
// 0376 counts as 376, while unknown ones keep the digits as received, such as 005. Most texts
// leave out our own nick, the first parameter; 205, 221 and 329 keep it.
TEST(Numerics, system_replies_carry_a_reply_name_and_a_composed_text) {
    struct Case {
        const char* name;
        const char* line;
        Log events;
    } cases[] = {
        {"end of the message of the day",
         ":srv 376 Parlomat :End of MOTD",
         {"System|(server)|376|MOTD|End of MOTD"}},
        {"map", ":srv 006 Parlomat :srv [3 users]", {"System|(server)|6|MAP|srv [3 users]"}},
        {"trace is the whole content",
         ":srv 205 Parlomat User 1 bob :x",
         {"System|(server)|205|TRACE|Parlomat User 1 bob :x"}},
        {"stats end",
         ":srv 219 Parlomat l :End of STATS report",
         {"System|(server)|219|STATS|l End of STATS report"}},
        {"user modes begin with the target",
         ":srv 221 Parlomat +iw",
         {"System|(server)|221|UMODE|Parlomat +iw"}},
        {"luser with a count",
         ":srv 252 Parlomat 3 :operators online",
         {"System|(server)|252|LUSER|3 operators online"}},
        {"luser without a second parameter keeps the blank",
         ":srv 251 Parlomat :There are 5 users",
         {"System|(server)|251|LUSER|There are 5 users "}},
        {"local users",
         ":srv 265 Parlomat :Current local users: 4",
         {"System|(server)|265|LUSER|Current local users: 4"}},
        {"userhost",
         ":srv 302 Parlomat :bob=+b@host",
         {"System|(server)|302|USERHOST|bob=+b@host"}},
        {"ison lists the online nicks",
         ":srv 303 Parlomat :alice bob",
         {"System|(server)|303|ISON|alice bob"}},
        {"whois user",
         ":srv 311 Parlomat bob b host.example * :Bob Example",
         {"System|(server)|311|WHOIS|bob is b@host.example * Bob Example"}},
        {"whois server",
         ":srv 312 Parlomat bob srv.example :The server",
         {"System|(server)|312|WHOIS|bob is using srv.example The server"}},
        {"whowas",
         ":srv 314 Parlomat bob b host * :Bob",
         {"System|(server)|314|WHOWAS|bob was b@host * Bob"}},
        {"end of who",
         ":srv 315 Parlomat #room :End of WHO list",
         {"System|(server)|315|WHO|#room :End of WHO list"}},
        {"idle",
         ":srv 317 Parlomat bob 42 1700000000 :seconds idle",
         {"System|(server)|317|WHOIS|bob has been idle 42 seconds, signed on at 1700000000"}},
        {"whois channels",
         ":srv 319 Parlomat bob :@#room #other",
         {"System|(server)|319|WHOIS|bob is on @#room #other"}},
        {"channel creation time as received",
         ":srv 329 Parlomat #room 1700000000",
         {"System|(server)|329|329|Parlomat #room 1700000000"}},
        {"summon",
         ":srv 342 Parlomat bob :Summoning user to IRC",
         {"System|(server)|342|SUMMON|bob has been summoned"}},
        {"server version",
         ":srv 351 Parlomat 1.0. srv.example :comments",
         {"System|(server)|351|VERSION|1.0. srv.example comments"}},
        {"who reply",
         ":srv 352 Parlomat #room b host.example srv.example bob H :0 Bob Example",
         {"System|(server)|352|WHO|#room bob b@host.example srv.example H :0 Bob Example"}},
        {"links end",
         ":srv 365 Parlomat * :End of LINKS list",
         {"System|(server)|365|LINKS|* End of LINKS list"}},
        {"ban list", ":srv 367 Parlomat #room *!*@bad", {"System|(server)|367|BANS|#room *!*@bad"}},
        {"end of bans",
         ":srv 368 Parlomat #room :End of ban list",
         {"System|(server)|368|BANS|#room :End of ban list"}},
        {"motd line", ":srv 372 Parlomat :- hello", {"System|(server)|372|MOTD|- hello"}},
        {"rehash",
         ":srv 382 Parlomat ircd.conf :Rehashing",
         {"System|(server)|382|REHASH|ircd.conf :Rehashing"}},
        {"users", ":srv 393 Parlomat :bob tty1 host", {"System|(server)|393|USERS|bob tty1 host"}},
        {"whois text",
         ":srv 614 Parlomat :bob is using a secure link",
         {"System|(server)|614|WHOIS|bob is using a secure link"}},
        {"isupport still reaches the unknown-command event",
         ":srv 005 Parlomat CHANTYPES=# :are supported",
         {"Unknown|(server)|005|Parlomat CHANTYPES=# :are supported"}},
        {"topic time is not handled",
         ":srv 333 Parlomat #room bob 1700000000",
         {"Unknown|(server)|333|Parlomat #room bob 1700000000"}},
        {"zero is not handled", ":srv 000 Parlomat :x", {"Unknown|(server)|000|Parlomat :x"}},
        {"a four-digit numeric is not handled",
         ":srv 1376 Parlomat :x",
         {"Unknown|(server)|1376|Parlomat :x"}},
        {"leading zeros do not count", ":srv 0376 Parlomat :x", {"System|(server)|376|MOTD|x"}},
        {"no such nick is an error",
         ":srv 401 Parlomat bob :No such nick",
         {"Error|(server)|401|Parlomat bob :No such nick"}},
        {"nick in use while online is only an error",
         ":srv 433 Parlomat bob :Nickname is in use",
         {"Error|(server)|433|Parlomat bob :Nickname is in use"}},
        {"last error numeric",
         ":srv 502 Parlomat :Cant change mode for other users",
         {"Error|(server)|502|Parlomat :Cant change mode for other users"}},
        {"past the errors", ":srv 503 Parlomat :x", {"Unknown|(server)|503|Parlomat :x"}},
        {"invitation confirmed", ":srv 341 Parlomat bob #room", {"Inviting|bob|#room"}},
        // The mask is the second server name of the reply, the server the first.
        {"links with hop count",
         ":srv 364 Parlomat leaf.example hub.example :1 The leaf",
         {"Links|hub.example|leaf.example|1|The leaf"}},
        {"links without hop count",
         ":srv 364 Parlomat leaf.example hub.example :leaf",
         {"Links|hub.example|leaf.example||leaf"}},
        {"away reply", ":srv 301 Parlomat bob :gone fishing", {"Away|(server)|gone fishing"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new client for each row, so that nothing an earlier reply changed can reach the next
        // one.
        InboundClient c;
        c.Connect();
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
    }
}

// The reply may repeat the server's name before the time. That parameter is skipped when it equals
// the sender, ignoring the case of ASCII letters only. In the last row the bytes C4 and E4 are not
// folded together, so the parameter does not count as the name and is itself taken as the time
// text.
TEST(Numerics, the_server_time_drops_the_server_name_in_front_of_the_time) {
    struct Case {
        const char* name;
        const char* line;
        const char* content;
    } cases[] = {
        {"server name in other case", ":irc.Example.net 391 Parlomat IRC.example.NET :Monday noon",
         "irc.Example.net :Monday noon"},
        {"time text only", ":irc.example.net 391 Parlomat :Monday noon",
         "irc.example.net :Monday noon"},
        {"only ascii letters fold", ":srv\xC4 391 Parlomat SRV\xE4 :noon", "srv\xC4 :SRV\xE4"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        c.Connect();
        c.Line(test.line);
        // The expected text is the sender, a blank and a colon, then the time, all behind the
        // fixed front part that the rows share.
        EXPECT_EQ(c.log.Take(), Log{std::string("System|(server)|391|TIME|") + test.content});
    }
}

// Any of these three replies is enough to finish registering, so a server that leaves one out
// still brings the client online. Only 001 and 004 also set ServerName; after a 375 alone it stays
// empty.
TEST(Numerics, welcome_and_motd_start_bring_the_client_online) {
    struct Case {
        const char* name;
        const char* line;
        Log events;
        const char* serverName;
    } cases[] = {
        {"welcome",
         ":irc.example.net 001 Parlomat :Welcome to IRC Parlomat",
         {"State|4", "System|(server)|1|WELCOME|Parlomat :Welcome to IRC Parlomat"},
         "irc.example.net"},
        {"server info",
         ":irc.example.net 004 Parlomat irc.example.net 1.0 iow ntk",
         {"State|4", "System|(server)|4|WELCOME|Parlomat irc.example.net 1.0 iow ntk"},
         "irc.example.net"},
        {"motd start",
         ":irc.example.net 375 Parlomat :- irc.example.net message of the day",
         {"State|4", "System|(server)|375|MOTD|- irc.example.net message of the day"},
         ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        // False leaves the client registering; with the default it would be online already and no
        // State event would come.
        c.Connect(false);
        c.Line(test.line);
        c.Line(test.line);  // the state changes only once
        Log once = test.events;
        // The second copy of the line repeats only the last event, the System one. The State event
        // stands first in each row and must not come again.
        once.push_back(test.events.back());
        EXPECT_EQ(c.log.Take(), once);
        EXPECT_EQ(c->State(), irc::stOnline);
        EXPECT_EQ(c->ServerName, test.serverName);
    }
}

// The away reply goes first, so that the flag is known to be set before the 305 has to clear it.
TEST(Numerics, away_replies_set_the_away_flag_and_the_users_reason) {
    InboundClient c;
    c.Connect();
    c.Line(":srv 306 Parlomat :You have been marked as being away");
    EXPECT_TRUE(c->Away);
    c.Line(":srv 305 Parlomat :You are no longer marked as being away");
    EXPECT_FALSE(c->Away);
    EXPECT_EQ(c.log.Take(), (Log{"NowAway|You have been marked as being away",
                                 "UnAway|You are no longer marked as being away"}));
}

// The rows share one client and run in order: the topic column is what #room holds after that row,
// so "Welcome here" must survive the reply about #other. The channel is found in any case, and the
// event carries both the name in the table and the name as received. For a channel outside the
// table a 332 is still reported, with "-" in place of the channel, while a 331 gives no event.
TEST(Numerics, topic_replies_update_the_channel_and_report_it) {
    InboundClient c;
    c.Connect();
    // Our own join puts #room into the channel table; without it the replies would have no channel
    // to update and the Find below would have nothing to return.
    c.Line(":Parlomat!me@host JOIN #room");
    // Throws away the events of the join, so that the first row sees only its own.
    c.log.Take();
    struct Case {
        const char* name;
        const char* line;
        Log events;
        const char* topic;
    } cases[] = {
        {"topic",
         ":srv 332 Parlomat #ROOM :Welcome here",
         {"Update|#room|cuTopic|-|0", "Topic|(server)|#room|#ROOM|Welcome here"},
         "Welcome here"},
        {"topic of another channel",
         ":srv 332 Parlomat #other :x",
         {"Topic|(server)|-|#other|x"},
         "Welcome here"},
        {"no topic",
         ":srv 331 Parlomat #room :No topic is set",
         {"Update|#room|cuTopic|-|0", "NoTopic|#room|No topic is set"},
         ""},
        {"no topic for another channel", ":srv 331 Parlomat #other :No topic is set", {}, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
        EXPECT_EQ(c->Channels.Find("#room")->Topic, test.topic);
    }
}

// The reply names two users of a channel we are not in. Both lines are reported, but the user
// table must not grow from them.
TEST(Numerics, names_lists_end_with_the_whole_user_table) {
    InboundClient c;
    c.Connect();
    c.Line(":srv 353 Parlomat = #other :@x y");
    c.Line(":srv 366 Parlomat #other :End of NAMES list");
    EXPECT_EQ(c.log.Take(),
              (Log{"System|(server)|353|NAMES|#other :@x y",
                   "System|(server)|366|NAMES|#other :End of NAMES list", "Names|-|2|table"}));
    EXPECT_EQ(c->Users.Count(), 1);  // a channel outside the table adds nobody
}

// The first two numbers of a List event are the entries held so far and the position where the
// batch starts. A batch goes out when 40 entries stand from that position on, and the next starts
// at its last entry: 0 + 40 gives 40 from 0, then 39 + 40 gives 79 from 39. The third would start
// at 78 and need 118 entries, so of 100 the rest waits for the end of the list.
TEST(Numerics, channel_lists_come_in_batches_of_forty) {
    InboundClient c;
    c.Connect();
    // Silences the System events of 321 and 323, so that the log holds the List events alone.
    c->Events.OnSystem = nullptr;
    c.Line(":srv 321 Parlomat Channel :Users  Name");
    for (int i = 1; i <= 100; ++i) {
        c.Line(":srv 322 Parlomat #c" + std::to_string(i) + " 5 :topic " + std::to_string(i));
    }
    std::vector<std::string> last;
    // Takes the place of the fixture's own handler just before the end of the list, so the final
    // batch lands in last and not in the log. The entries are copied because the client's buffer
    // is already empty when the checks run.
    c->Events.OnList = [&](irc::TIdIRC&, const std::vector<std::string>& chans, std::int32_t,
                           bool) { last = chans; };
    c.Line(":srv 323 Parlomat :End of LIST");
    EXPECT_EQ(c.log.Take(), (Log{"List|0|0|more", "List|40|0|more", "List|79|39|more"}));
    // The handler gets the whole list and not just the batch, which is why the position is passed
    // along with it.
    ASSERT_EQ(last.size(), 100u);
    EXPECT_EQ(last.front(), "#c1 5 topic 1");
    EXPECT_EQ(last.back(), "#c100 5 topic 100");
    // The buffer and the position both go back to the start, or the next list would begin in the
    // middle of this one.
    EXPECT_TRUE(c->ListBuffer.empty());
    EXPECT_EQ(c->ListPosition, 0);
}

// With the System events left on, the order shows too: the empty List event comes before the text
// of 321, and the final one after the text of 323. All hundred lines name the same channel and
// each still counts as an entry, so nothing is merged by name.
TEST(Numerics, the_last_channel_list_batch_starts_at_the_last_entry_of_the_one_before) {
    InboundClient c;
    c.Connect();
    c.Line(":srv 321 Parlomat Channel :Users  Name");
    for (int i = 1; i <= 100; ++i)
        c.Line(":srv 322 Parlomat #c 1 :t");
    c.Line(":srv 323 Parlomat :End of LIST");
    EXPECT_EQ(c.log.Take(),
              (Log{"List|0|0|more", "System|(server)|321|LIST|Start of LIST", "List|40|0|more",
                   "List|79|39|more", "System|(server)|323|LIST|End of LIST", "List|100|78|last"}));
}

// The client registers on the fake server; the server refuses nicks while State is registering.
// Every nick refused ends the try as a lost connection, which the owner may try again.
TEST(NickFallback, refused_nicks_go_through_every_fallback_and_then_the_connection_is_lost) {
    InboundClient c;
    std::vector<std::string> told;
    c->Events.OnOperatorNote = [&](irc::TIdIRC&, const std::string& note) {
        told.push_back("note " + note);
    };
    // Notes whether the client still counts as connected while the handler runs. The expected text
    // has no "connected ", so the connection must already be closed when the owner hears of its
    // loss and may start a new one.
    c->Events.OnConnectionLost = [&](irc::TIdIRC& client, const std::string& reason) {
        told.push_back(std::string("lost ") + (client.IsConnected() ? "connected " : "") + reason);
    };
    c.Connect(false);
    // With no length named by the server, nicks are cut to 9 characters. "Parlomat" has 8, so the
    // alternative "Parlomat_" and the digits fit, while two underscores need a letter cut off:
    // "Parloma__".
    const Log expected = {"Parlomat_", "Parloma__", "Parlomat1", "Parlomat2",
                          "Parlomat3", "Parlomat4", "Parlomat5", "Parlomat6",
                          "Parlomat7", "Parlomat8", "Parlomat9"};
    std::string refused = "Parlomat";
    for (const std::string& next : expected) {
        SCOPED_TRACE(next);
        c.Line(":srv 433 * " + refused + " :Nickname is already in use");
        EXPECT_EQ(c.Sent(), Log{"NICK " + next});
        // The client takes the new nick as its own as soon as it has asked for it. The next
        // refusal must name this nick for the choice to move on.
        EXPECT_EQ(c->CurrentNick, next);
        EXPECT_TRUE(c->IsConnected());
        refused = next;
    }
    EXPECT_EQ(told, Log{});
    // Parlomat9 is the last fallback, so this refusal sends nothing more. The client disconnects
    // and clears its nick, and the operator's note comes before the loss is reported.
    c.Line(":srv 433 * Parlomat9 :Nickname is already in use");
    EXPECT_EQ(c.Sent(), Log{});
    EXPECT_FALSE(c->IsConnected());
    EXPECT_EQ(c->State(), irc::stDisconnected);
    EXPECT_EQ(c->CurrentNick, "");
    EXPECT_EQ(told, (Log{"note The server refused every nick, the last Parlomat9",
                         "lost The server refused every nick, the last Parlomat9"}));
}

// 005 names the longest nick; the fallback nicks are cut to it, on this connection only.
TEST(NickFallback, fallback_nicks_are_cut_to_the_length_the_server_named) {
    // With NICKLEN=5 the two underscores leave room for three letters, "Par__", and a digit leaves
    // room for four, "Parl1". With 7 the same steps give "Parlo__" and "Parlom1".
    struct Case {
        const char* name;
        std::vector<std::string> isupport;
        Log after;  // the nicks after the alternative nick, as far as the table goes
    } cases[] = {
        {"not said: 9", {}, {"NICK Parloma__", "NICK Parlomat1"}},
        {"NICKLEN among other tokens",
         {":srv 005 Parlomat CHANTYPES=# NICKLEN=5 NETWORK=test :are supported by this server"},
         {"NICK Par__", "NICK Parl1"}},
        {"a later 005 replaces an earlier one",
         {":srv 005 Parlomat NICKLEN=5 :are supported",
          ":srv 005 Parlomat NICKLEN=7 :are supported"},
         {"NICK Parlo__", "NICK Parlom1"}},
        {"a length that is no number is ignored",
         {":srv 005 Parlomat NICKLEN=x5 :are supported",
          ":srv 005 Parlomat NICKLEN= :are supported"},
         {"NICK Parloma__", "NICK Parlomat1"}},
        {"the closing text is not a token",
         {":srv 005 Parlomat :NICKLEN=5"},
         {"NICK Parloma__", "NICK Parlomat1"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        c.Connect(false);
        // The lengths must be known before the first refusal, since each fallback nick is cut when
        // it is asked for.
        for (const std::string& line : test.isupport)
            c.Line(line);
        c.Line(":srv 433 * Parlomat :in use");
        // The alternative nick is sent as configured, in full, even where the server named a
        // length of 5.
        EXPECT_EQ(c.Sent(), Log{"NICK Parlomat_"});
        c.Line(":srv 433 * Parlomat_ :in use");
        // Sent hands over the lines written since the last call, so the nick is kept here to be
        // refused next. With at, a missing line fails the test instead of reading past the end.
        const std::string first = c.Sent().at(0);
        // Drops the five characters of "NICK " to get the bare nick.
        c.Line(":srv 433 * " + first.substr(5) + " :in use");
        EXPECT_EQ((Log{first, c.Sent().at(0)}), test.after);
        // The next connection starts again from the length not said.
        c.Connect(false);
        EXPECT_EQ(c->ServerNickLength, 0u);
    }
}

// Once online, a refusal answers a nick change that failed, and the nick we hold is still ours.
// Falling back here would rename a working client, so the client reports the error and does
// nothing else.
TEST(NickFallback, refused_nicks_after_registration_change_nothing) {
    struct Case {
        const char* name;
        const char* line;
    } cases[] = {
        {"no nick given", ":srv 431 Parlomat :No nickname given"},
        {"erroneous nick", ":srv 432 Parlomat b@d :Erroneous nickname"},
        {"nick in use", ":srv 433 Parlomat Parlomat :Nickname is already in use"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        bool asked = false;
        // Only records that it was called; it must stay silent, as the handler is for registering
        // alone.
        c->Events.OnNicksInUse = [&](irc::TIdIRC&, std::string&) { asked = true; };
        c.Connect();  // online
        c.Line(test.line);
        // The same refusal a second time, to show that repeated ones do not add up to a fallback
        // or a lost connection either.
        c.Line(test.line);
        EXPECT_EQ(c.Sent(), Log{});
        EXPECT_EQ(c->CurrentNick, "Parlomat");
        EXPECT_FALSE(asked);
        EXPECT_TRUE(c->IsConnected());
        EXPECT_EQ(c->State(), irc::stOnline);
        EXPECT_EQ(c.log.Take().size(), 2u);  // the two errors
    }
}

// The handler is not asked about the first refusal, which goes to the alternative nick. It is
// asked at the second, with the refused "Parlomat_" in hand, and puts "B" in its place. After that
// the client repeats "B" without asking again: four refusals lead to three NICK lines and one call
// of the handler.
TEST(NickFallback, a_handler_chooses_a_nick_that_is_then_repeated) {
    InboundClient c;
    std::vector<std::string> offered;
    c->Events.OnNicksInUse = [&](irc::TIdIRC&, std::string& nick) {
        offered.push_back(nick);
        // The nick comes by reference, so the handler answers by overwriting it.
        nick = "B";
    };
    c.Connect(false);
    c.Lines({":srv 433 * Parlomat :in use", ":srv 432 * Parlomat_ :erroneous",
             ":srv 431 * :No nickname given", ":srv 436 * B :collision"});
    EXPECT_EQ(c.Sent(), (Log{"NICK Parlomat_", "NICK B", "NICK B"}));
    EXPECT_EQ(offered, Log{"Parlomat_"});
    EXPECT_TRUE(c->IsConnected());
}

// The refused nick matches the first choice each time, and what follows that is the alternative,
// again the same nick. The client therefore never reaches the underscores and digits, and never
// gives up by itself.
TEST(NickFallback, an_alternative_equal_to_the_nick_is_retried_every_time) {
    InboundClient c;
    // Set before connecting, so that it is in place when the first refusal arrives.
    c->SetAltNick("Parlomat");
    c.Connect(false);
    c.Lines({":srv 433 * Parlomat :in use", ":srv 433 * Parlomat :in use"});
    EXPECT_EQ(c.Sent(), (Log{"NICK Parlomat", "NICK Parlomat"}));
}

// Taking the token back and naming it without a value are different: "-CHANTYPES" returns to the
// default "#&", while a bare CHANTYPES leaves no prefix at all. The token name must match in full,
// so CHANTYPESX and CHAN are passed over, and text after the closing colon is not searched for
// tokens.
TEST(ChannelPrefixes, come_from_chantypes_of_the_isupport_lines_and_reset_with_a_connection) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        const char* prefixes;
    } cases[] = {
        {"no isupport keeps the default", {}, "#&"},
        {"one prefix", {":srv 005 Parlomat NETWORK=x CHANTYPES=# :are supported"}, "#"},
        {"several prefixes",
         {":srv 005 Parlomat CHANTYPES=#&!+ PREFIX=(ov)@+ :are supported"},
         "#&!+"},
        {"a later line takes it back",
         {":srv 005 Parlomat CHANTYPES=# :are supported",
          ":srv 005 Parlomat -CHANTYPES :are supported"},
         "#&"},
        {"named without a value: none", {":srv 005 Parlomat CHANTYPES :are supported"}, ""},
        {"other tokens leave it", {":srv 005 Parlomat CHANTYPESX=! CHAN=% :are supported"}, "#&"},
        {"the closing text is not a token", {":srv 005 Parlomat KICKLEN=9 :CHANTYPES=!"}, "#&"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        c.Connect();
        for (const char* line : test.lines)
            c.Line(line);
        EXPECT_EQ(c->ChannelPrefixes(), test.prefixes);
        // Connects the same client again instead of making a new one, since a fresh client would
        // have the default anyway and prove nothing.
        c.Connect();  // the next server names its own
        EXPECT_EQ(c->ChannelPrefixes(), "#&");
    }
}

}  // namespace
