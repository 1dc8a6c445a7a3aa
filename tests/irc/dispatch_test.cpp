// Received lines through the dispatcher: the sender's record, the raw hook and the named
// commands with their table updates and the order of their events.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "tests/irc/inboundfixture.h"

namespace {

using inboundtest::InboundClient;
using Log = std::vector<std::string>;

// One received line with the state expected right after it. Steps build on each other, so a step
// moved or dropped changes what the later ones must expect.
struct Step {
    const char* line;
    Log events;
    // Entries read "nick:modes", where 1 is an operator and 2 a voiced user, in the order of the
    // channel's list. A channel missing from the table gives "(none)".
    Log members;  // of #room after the line
};

void RunSteps(InboundClient& c, const std::vector<Step>& steps) {
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        c.Line(step.line);
        // Taking the log also empties it, so each step is compared with its own events only.
        EXPECT_EQ(c.log.Take(), step.events);
        EXPECT_EQ(c.Members("#room"), step.members);
    }
}

// In the join, part, kick, nick and quit updates the last number is the member's place in the
// list, for a leaving member the place held before removal: bob parts from place 1, and carol, who
// moves up, is then kicked from place 1. In a cuUser update it is the new modes instead: alice, at
// place 0, shows 1 after +o, and bob shows 0 after -v.
TEST(DispatchLine, a_channel_session_updates_members_and_raises_events_in_order) {
    InboundClient c;
    c.Connect();
    RunSteps(
        c,
        {
            {":Parlomat!me@host JOIN #room", {"Joined|#room|active"}, {}},
            {":srv 353 Parlomat = #room :@alice +bob carol",
             {"System|(server)|353|NAMES|#room :@alice +bob carol", "Update|#room|cuNames|-|0"},
             {"alice:1", "bob:2", "carol:0"}},
            // The users' table: our own record, the three members, and the server's for this line.
            {":srv 366 Parlomat #room :End of NAMES list",
             {"System|(server)|366|NAMES|#room :End of NAMES list", "Names|#room|5|table"},
             {"alice:1", "bob:2", "carol:0"}},
            {":dave!d@host JOIN #room",
             {"Update|#room|cuJoin|dave|3", "Join|dave|#room"},
             {"alice:1", "bob:2", "carol:0", "dave:0"}},
            // dave's record lived for his line only: an op for him finds no record.
            {":carol!c@host MODE #room +o dave",
             {"ChannelMode|carol|#room|#room|+o dave", "Op|carol|#room|-"},
             {"alice:1", "bob:2", "carol:0", "dave:0"}},
            {":carol!c@host MODE #room +o-v alice bob",
             {"ChannelMode|carol|#room|#room|+o-v alice bob", "Op|carol|#room|alice",
              "Update|#room|cuUser|alice|1", "Devoice|carol|#room|bob",
              "Update|#room|cuUser|bob|0"},
             {"alice:1", "bob:0", "carol:0", "dave:0"}},
            {":bob!b@host PART #room :bye",
             {"Update|#room|cuPart|bob|1", "Part|bob|#room|bye"},
             {"alice:1", "carol:0", "dave:0"}},
            {":alice!a@host KICK #room carol :out",
             {"Kick|alice|carol|#room|out", "Update|#room|cuKick|carol|1"},
             {"alice:1", "dave:0"}},
            {":dave!d@host NICK :david",
             {"NickChange|dave|david", "Update|#room|cuNick|dave|1"},
             {"alice:1", "david:0"}},
            {":alice!a@host QUIT :gone",
             {"Quit|alice|gone", "Update|#room|cuQuit|alice|0"},
             {"david:0"}},
            {":alice!a@host TOPIC #room :new topic",
             {"Update|#room|cuTopic|-|0", "Topic|alice|#room|#room|new topic"},
             {"david:0"}},
            {":david!d@host KICK #room Parlomat :enough",
             {"Kicked|david|#room|inactive|lrKicked"},
             {"(none)"}},
        });
    // The client's own join asks the server for the channel modes; none of the later lines causes
    // anything to be sent.
    EXPECT_EQ(c.Sent(), Log{"MODE #room "});
    // The names list's records stay, even for users who left.
    for (const char* nick : {"alice", "bob", "carol"}) {
        SCOPED_TRACE(nick);
        EXPECT_EQ(c.RefCount(nick), 1);
    }
    // A count of -1 means no record. david came in by a JOIN and not by a names list, so his
    // record went with his last line; the server's, under the empty nick, went the same way.
    EXPECT_EQ(c.RefCount("david"), -1);
    EXPECT_EQ(c.RefCount(""), -1);
}

TEST(DispatchLine, own_part_reports_the_leaving_channel_before_the_record_goes) {
    InboundClient c;
    c.Connect();
    c.Lines({":Parlomat!me@host JOIN #room", ":Parlomat!me@host JOIN #other"});
    c.log.Take();
    c.Line(":Parlomat!me@host PART #room :later");
    // The handler still gets the channel, already marked inactive. The record is gone from the
    // table only once the line has been handled.
    EXPECT_EQ(c.log.Take(), Log{"Parted|#room|inactive|lrParted"});
    EXPECT_EQ(c->Channels.Find("#room"), nullptr);
    // The other channel must stay, and stay active: a part touches just the channel it names.
    ASSERT_NE(c->Channels.Find("#other"), nullptr);
    EXPECT_TRUE(c->Channels.Find("#other")->Active);
}

// A "-" in the channel's place means the event carries no channel. Joins, parts, kicks and
// messages are still reported that way, while mode and topic changes of an unknown channel raise
// nothing. A private message looks the same as one to an unknown channel.
TEST(DispatchLine, commands_for_channels_outside_the_table) {
    struct Case {
        const char* name;
        const char* line;
        Log events;
    } cases[] = {
        {"join of another user", ":dave!d@host JOIN #nowhere", {"Join|dave|-"}},
        {"part of another user", ":dave!d@host PART #nowhere :x", {"Part|dave|-|x"}},
        {"kick of another user", ":op!o@host KICK #nowhere dave :y", {"Kick|op|dave|-|y"}},
        {"own part", ":Parlomat!me@host PART #nowhere", {"Parted|-"}},
        {"channel mode", ":op!o@host MODE #nowhere +o dave", {}},
        {"topic", ":op!o@host TOPIC #nowhere :t", {}},
        {"message", ":bob!b@host PRIVMSG #nowhere :hi", {"Message|bob|-|hi"}},
        {"private message", ":bob!b@host PRIVMSG Parlomat :hi you", {"Message|bob|-|hi you"}},
        {"notice", ":bob!b@host NOTICE Parlomat :note", {"Notice|bob|-|note"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new client for each case, so that a record left behind by one line cannot hide in the
        // count of the next.
        InboundClient c;
        c.Connect();
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
        EXPECT_EQ(c->Users.Count(), 1);  // only our own record stays
    }
}

// Channels are found in any letter case, and events show the spelling in the table: "#room" and
// "#ROOM" both come out as "#Room", as it was joined. A text is a CTCP query when \x01 encloses
// it; one in the middle, as in "x\x01y", leaves it an ordinary message.
TEST(DispatchLine, messages_and_notices_name_the_channel_of_the_table) {
    InboundClient c;
    c.Connect();
    c.Line(":Parlomat!me@host JOIN #Room");
    c.log.Take();
    c.Lines({":bob!b@host PRIVMSG #room :hello all", ":bob!b@host NOTICE #ROOM :note",
             ":bob!b@host PRIVMSG #room :\x01VERSION\x01", ":bob!b@host PRIVMSG #room :x\x01y"});
    EXPECT_EQ(c.log.Take(), (Log{"Message|bob|#Room|hello all", "Notice|bob|#Room|note",
                                 "CTCPQuery|bob|#Room|VERSION|", "Message|bob|#Room|x\x01y"}));
}

TEST(DispatchLine, the_sender_record_is_held_for_the_line_only) {
    InboundClient c;
    c.Connect();
    std::vector<int> seen;
    std::vector<std::string> addresses;
    c->Events.OnRaw = [&](irc::TIdIRC&, irc::TIdIRCUser* user, const std::string&,
                          const std::string&, bool&) {
        // Read inside the handler, because the sender's hold ends with the line and a later look
        // would find no record for bob or the server.
        seen.push_back(user->RefCount);
        addresses.push_back(user->Address);
    };
    c.Lines({":bob!b@host PRIVMSG Parlomat :hi", ":srv 376 Parlomat :End", "PING :x",
             ":Parlomat!new@addr PRIVMSG bob :hi", ":parlomat!x PRIVMSG bob :hi",
             ":parlomat PRIVMSG bob :hi"});
    // Our own record is held by the connection as well, and found in any letter case; a prefix
    // without "!" is a server's, whose record has the empty nick and the prefix as address.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 2, 2, 1}));
    EXPECT_EQ(addresses, (Log{"b@host", "srv", "", "new@addr", "x", "parlomat"}));
    EXPECT_EQ(c->Users.Count(), 1);
    // Back from 2 to 1: the lines gave up their holds and the connection's own remains.
    EXPECT_EQ(c.RefCount("Parlomat"), 1);
    // The last line has no "!", so it counts as a server's and leaves our address at the "x" of
    // the line before.
    EXPECT_EQ(c->OwnUser->Address, "x");  // replaced by every non-empty address
}

// The raw handler decides before the line takes effect. Suppressing therefore stops the automatic
// replies too: no PONG goes out, and our own JOIN neither creates the channel nor asks for its
// modes.
TEST(DispatchLine, a_suppressed_line_gets_no_events_no_table_changes_and_no_answer) {
    struct Case {
        const char* name;
        bool suppress;
        Log events;
        Log sent;
    } cases[] = {
        {"answered", false, {"PingPong", "Joined|#room|active"}, {"PONG :srv", "MODE #room "}},
        {"suppressed", true, {}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        c.Connect();
        c->Events.OnRaw = [&](irc::TIdIRC&, irc::TIdIRCUser*, const std::string&,
                              const std::string&, bool& suppress) { suppress = test.suppress; };
        c.Lines({"PING :srv", ":Parlomat!me@host JOIN #room"});
        EXPECT_EQ(c.Sent(), test.sent);
        EXPECT_EQ(c.log.Take(), test.events);
        EXPECT_EQ(c->Channels.Count(), test.suppress ? 0 : 1);
        EXPECT_EQ(c->Users.Count(), 1);
    }
}

// The PONG cannot be sent here. The failure is reported as an error event instead of being thrown,
// and the ping event still follows it.
TEST(DispatchLine, ping_without_a_connection_reports_the_failed_answer_and_goes_on) {
    InboundClient c;  // never connected
    c.Line("PING :irc.example.net");
    EXPECT_EQ(c.log.Take(), (Log{"Error|-||Not connected to server.", "PingPong"}));
}

// Commands match in upper case only. A numeric with a sign or with ten digits is not read as 376
// but goes to the unknown event, and a line without a blank has an empty command and its whole
// text as parameters.
TEST(DispatchLine, raw_comes_first_and_unknown_commands_reach_their_event) {
    struct Case {
        const char* name;
        const char* line;
        Log events;
    } cases[] = {
        {"lower-case command",
         ":bob!b@host privmsg Parlomat :hi",
         {"Raw|bob|privmsg|Parlomat :hi", "Unknown|bob|privmsg|Parlomat :hi"}},
        {"no blank", "QUIT", {"Raw|(server)||QUIT", "Unknown|(server)||QUIT"}},
        {"numeric of ten digits",
         ":srv 0000000376 Parlomat :x",
         {"Raw|(server)|0000000376|Parlomat :x", "Unknown|(server)|0000000376|Parlomat :x"}},
        {"signed numeric",
         ":srv +376 Parlomat :x",
         {"Raw|(server)|+376|Parlomat :x", "Unknown|(server)|+376|Parlomat :x"}},
        {"invite",
         ":bob!b@host INVITE Parlomat :#secret",
         {"Raw|bob|INVITE|Parlomat :#secret", "Invite|bob|#secret"}},
        {"kill",
         ":op!o@host KILL Parlomat :flooding",
         {"Raw|op|KILL|Parlomat :flooding", "Kill|op|Parlomat|flooding"}},
        {"wallops",
         ":op!o@host WALLOPS :maintenance",
         {"Raw|op|WALLOPS|:maintenance", "Wallops|op|maintenance"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        // Raw entries are logged on request only; the other tests would otherwise see one more
        // event for each line.
        c.log.logRaw = true;
        c.Connect();
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
    }
}

TEST(DispatchLine, discarded_lines_raise_nothing) {
    InboundClient c;
    c.log.logRaw = true;
    c.Connect();
    std::string line = ":bob!b@host PRIVMSG";
    // Adds 29 parameters to the prefix and command. With raw logging on, the empty log shows that
    // such a line is dropped before even the raw hook.
    for (int i = 0; i < 29; ++i)
        line += " x";
    c.Line(line);
    EXPECT_EQ(c.log.Take(), Log{});
    EXPECT_EQ(c->Users.Count(), 1);
}

TEST(DispatchLine, own_join_is_recognised_by_the_exact_nick) {
    InboundClient c;
    c.Connect();
    c.Line(":parlomat!me@host JOIN #room");
    // Handled as another user's join; the record found for the sender is our own.
    EXPECT_EQ(c.log.Take(), Log{"Join|Parlomat|-"});
    // The record lookup ignores letter case but the test for our own join does not, so no channel
    // is created and no modes are asked for.
    EXPECT_EQ(c->Channels.Count(), 0);
    EXPECT_EQ(c.Sent(), Log{});
}

TEST(DispatchLine, joining_again_replaces_the_channel_record) {
    InboundClient c;
    c.Connect();
    c.Lines({":Parlomat!me@host JOIN #room", ":srv 353 Parlomat = #room :alice bob",
             ":op!o@host TOPIC #room :old", ":Parlomat!me@host JOIN #ROOM"});
    // "#ROOM" and "#room" are one channel, so the count stays at 1. The record is new, though: it
    // takes the new spelling and starts without the old topic and members.
    ASSERT_EQ(c->Channels.Count(), 1);
    const irc::TIdIRCChannel* room = c->Channels.At(0);
    EXPECT_EQ(room->Name, "#ROOM");
    EXPECT_EQ(room->Topic, "");
    EXPECT_TRUE(room->Members.empty());
    EXPECT_TRUE(room->Active);
}

TEST(DispatchLine, nick_changes_rename_members_in_every_channel_and_then_the_record) {
    InboundClient c;
    c.Connect();
    c.Lines({":Parlomat!me@host JOIN #a", ":Parlomat!me@host JOIN #b",
             ":srv 353 Parlomat = #a :bob", ":srv 353 Parlomat = #b :carol +bob"});
    c.log.Take();
    std::string nickSeenByHandler;
    // Replaces the logging handler, which is why no NickChange entry appears below. The nick is
    // copied during the call because the record is renamed after it.
    c->Events.OnNickChange = [&](irc::TIdIRC&, irc::TIdIRCUser* user, const std::string&) {
        nickSeenByHandler = user->Nick;
    };
    c.Line(":bob!b@host NICK :robert");
    EXPECT_EQ(c.log.Take(), (Log{"Update|#a|cuNick|bob|0", "Update|#b|cuNick|bob|1"}));
    EXPECT_EQ(nickSeenByHandler, "bob");
    // Only the name changes: bob keeps his place and his voice (2).
    EXPECT_EQ(c.Members("#b"), (Log{"carol:0", "robert:2"}));
    EXPECT_EQ(c.RefCount("bob"), -1);
    EXPECT_EQ(c.RefCount("robert"), 2);  // two names lists
}

TEST(DispatchLine, own_nick_change_sets_the_current_nick) {
    InboundClient c;
    c.Connect();
    c.Line(":Parlomat!me@host NICK :Parlo2");
    EXPECT_EQ(c.log.Take(), Log{"NickChanged|Parlomat|Parlo2"});
    EXPECT_EQ(c->CurrentNick, "Parlo2");
    EXPECT_EQ(c->Nick(), "Parlo2");
    // The record is renamed in place, so OwnUser still points to it and the table finds it under
    // the new nick.
    EXPECT_EQ(c->Users.Find("Parlo2"), c->OwnUser);
}

// A kick stores its text with the kicker as well as the victim. When the client itself is kicked
// the channel goes, yet the records from the names list stay and can still be read.
TEST(DispatchLine, leaving_texts_are_kept_in_the_user_records) {
    struct Case {
        const char* name;
        const char* line;
        Log reasons;  // of alice, bob, carol after the line
    } cases[] = {
        {"part", ":bob!b@host PART #room :bye", {"", "bye", ""}},
        {"part without text", ":bob!b@host PART #room", {"", "", ""}},
        {"kick: the kicker and the victim",
         ":alice!a@host KICK #room carol :out",
         {"out", "", "out"}},
        {"kick of the client itself: the kicker",
         ":alice!a@host KICK #room Parlomat :go",
         {"go", "", ""}},
        {"quit", ":carol!c@host QUIT :Client Quit", {"", "", "Client Quit"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        c.Connect();
        // The names list holds the three records beyond their own lines.
        c.Lines({":Parlomat!me@host JOIN #room", ":srv 353 Parlomat = #room :@alice bob carol"});
        c.Line(test.line);
        Log reasons;
        for (const char* nick : {"alice", "bob", "carol"}) {
            const irc::TIdIRCUser* user = c->Users.Find(nick);
            // "(gone)" keeps a missing record apart from one whose text is empty.
            reasons.push_back(user == nullptr ? "(gone)" : user->Reason);
        }
        EXPECT_EQ(reasons, test.reasons);
    }
}

// The quit event comes first, then one update for each channel in the order of joining. The last
// number is bob's place there: 1 in #a behind x, 0 in #b.
TEST(DispatchLine, quit_removes_the_member_from_every_channel_in_table_order) {
    InboundClient c;
    c.Connect();
    c.Lines({":Parlomat!me@host JOIN #a", ":Parlomat!me@host JOIN #b",
             ":srv 353 Parlomat = #a :x bob", ":srv 353 Parlomat = #b :@bob"});
    c.log.Take();
    c.Line(":bob!b@host QUIT :Client Quit");
    EXPECT_EQ(c.log.Take(),
              (Log{"Quit|bob|Client Quit", "Update|#a|cuQuit|bob|1", "Update|#b|cuQuit|bob|0"}));
    // The record can be read here only because the names lists hold it; without them it would end
    // with the line and Find would return null.
    EXPECT_EQ(c->Users.Find("bob")->Reason, "Client Quit");
}

TEST(DispatchLine, user_modes_of_our_own_nick_change_the_user_mode) {
    struct Case {
        const char* name;
        const char* line;
        Log events;
        int modes;
    } cases[] = {
        {"invisible and wallops",
         ":Parlomat MODE Parlomat :+iw",
         {"UserMode|+iw", "UserModeChanged|9"},
         irc::umInvisible | irc::umWallops},
        {"the same again changes nothing",
         ":Parlomat MODE Parlomat :+iw",
         {"UserMode|+iw"},
         irc::umInvisible | irc::umWallops},
        {"unknown letters are skipped",
         ":Parlomat MODE Parlomat :-i+xs",
         {"UserMode|-i+xs", "UserModeChanged|12"},
         irc::umServerNotices | irc::umWallops},
        {"another nick is ignored", ":srv MODE bob +o", {}, irc::umServerNotices | irc::umWallops},
        {"our nick in other case is another nick",
         ":srv MODE parlomat +o",
         {},
         irc::umServerNotices | irc::umWallops},
    };
    // One client serves all cases, so each starts with the modes the last one left. After +iw the
    // value is 9, invisible 1 and wallops 8; -i+xs takes away the 1, skips x and adds 4 for server
    // notices, which makes 12. The change event appears only when the value differs.
    InboundClient c;
    c.Connect();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
        EXPECT_EQ(c->UserMode(), test.modes);
    }
}

TEST(DispatchLine, an_error_in_a_handler_ends_the_line_but_releases_the_sender) {
    InboundClient c;
    c.Connect();
    c->Events.OnMessage = [](irc::TIdIRC&, irc::TIdIRCUser*, irc::TIdIRCChannel*,
                             const std::string&) { throw std::runtime_error("handler failed"); };
    // The handler's exception passes through the dispatcher to the caller, so the sender's hold
    // has to be released on that way out too.
    EXPECT_THROW(c.Line(":bob!b@host PRIVMSG Parlomat :hi"), std::runtime_error);
    EXPECT_EQ(c.RefCount("bob"), -1);
}

TEST(DispatchLine, a_new_connection_opened_by_the_raw_handler_ends_the_old_line) {
    InboundClient c;
    c.Connect();
    c.Lines({":Parlomat!me@host JOIN #room", ":srv 353 Parlomat = #room :bob"});
    c.log.Take();
    bool reconnect = true;
    c->Events.OnRaw = [&](irc::TIdIRC& client, irc::TIdIRCUser*, const std::string&,
                          const std::string&, bool&) {
        // The flag is cleared as it is read, so only the QUIT line reconnects. Otherwise the
        // message further down would open yet another connection.
        if (std::exchange(reconnect, false))
            client.ConnectToServer();
    };
    c.Line(":bob!b@host QUIT :bye");
    Log events = c.log.Take();
    // Looks for the quit event alone, leaving open what else the reconnect puts in the log.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Quit|bob|bye"), 0);
    // The new connection starts with empty tables apart from our own record, so going on with the
    // old line would work on channels and users that are gone.
    EXPECT_EQ(c->Channels.Count(), 0);
    EXPECT_EQ(c->Users.Count(), 1);
    c.Line(":bob!b@host PRIVMSG Parlomat :still here");  // the next line is handled as usual
    EXPECT_EQ(c.log.Take(), Log{"Message|bob|-|still here"});
}

// Only a handler that connects anew and then runs the event loop lets another line in while one
// is handled; the handlers of the outer line still read their own line after it.
TEST(DispatchLine, a_line_handled_inside_a_handler_leaves_the_outer_line_as_it_was) {
    InboundClient c;
    c.Connect();
    c.Line(":Parlomat!me@host JOIN #room");
    c.log.Take();
    bool inner = true;
    c->Events.OnRaw = [&](irc::TIdIRC&, irc::TIdIRCUser*, const std::string&, const std::string&,
                          bool&) {
        // The flag must be cleared before the inner line is fed: that line calls this same
        // handler, which would otherwise feed it again without end.
        if (std::exchange(inner, false))
            c.Line(":carol!c@host NOTICE Parlomat :inner");
    };
    c.Line(":bob!b@host PRIVMSG #room :outer text");
    // The inner line finishes within the raw hook of the outer one, so its notice is logged first.
    // The outer message must then still have its own sender, channel and text.
    EXPECT_EQ(c.log.Take(), (Log{"Notice|carol|-|inner", "Message|bob|#room|outer text"}));
    c.Line(":dave!d@host PRIVMSG #room :next");  // the kept storage serves the next line again
    EXPECT_EQ(c.log.Take(), Log{"Message|dave|#room|next"});
}

}  // namespace
