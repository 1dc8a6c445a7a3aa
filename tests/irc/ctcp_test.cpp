// Client-to-client requests: the split of a request, the automatic answers on the wire, actions,
// replies and DCC offers.
#include <gtest/gtest.h>

#include "irc/ctcp.h"
#include "platform/localtime.h"
#include "tests/irc/inboundfixture.h"

namespace {

using inboundtest::InboundClient;
using Log = std::vector<std::string>;

// The split goes by position: the first and the last character go whatever they are, and the rest
// is cut at its first blank. So "\x01PING 12" with no closing marker becomes "PING 1" and yields
// the argument "1", while "\x01 x\x01" becomes " x", an empty command with the argument "x".
TEST(SplitCtcp, the_marker_and_the_last_character_are_always_dropped) {
    // Some literals here and below are broken after \x01 because a hex escape takes in every hex
    // digit that follows it. Written in one piece, "\x01ACTION" would start with the escape \x01AC
    // instead of the marker; VERSION and PING start with no hex digit and can stay whole.
    struct Case {
        const char* name;
        std::string text;
        const char* command;
        const char* args;
    } cases[] = {
        {"marker alone", "\x01", "", ""},
        {"empty request", "\x01\x01", "", ""},
        {"command only", "\x01VERSION\x01", "VERSION", ""},
        {"command and arguments", "\x01PING 12345\x01", "PING", "12345"},
        {"missing closing marker", "\x01PING 12", "PING", "1"},
        {"blank before the end", "\x01PING \x01", "PING", ""},
        {"blank last", "\x01PING ", "PING", ""},
        {"arguments with blanks",
         "\x01"
         "ACTION waves at you\x01",
         "ACTION", "waves at you"},
        {"leading blank", "\x01 x\x01", "", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const irc::CtcpRequest request = irc::SplitCtcp(c.text);
        EXPECT_EQ(request.Command, c.command);
        EXPECT_EQ(request.Args, c.args);
    }
}

// The answer goes to the nick that asked, even when the query was addressed to a channel. Commands
// are matched by exact case, and a query that gets no answer still raises its event. An ACTION
// raises its own event in place of the query event.
TEST(CtcpQuery, standard_queries_are_answered_to_the_sender) {
    // In events, the fields are the event, the sender, the channel ("-" for a private message),
    // the command and its arguments. In sent are the lines that go out to the server, in order.
    struct Case {
        const char* name;
        const char* line;
        Log events;
        Log sent;
    } cases[] = {
        {"version",
         ":bob!b@host PRIVMSG Parlomat :\x01VERSION\x01",
         {"CTCPQuery|bob|-|VERSION|"},
         {"NOTICE bob :\x01VERSION TIdIRC 1.061 by Orvald\x01"}},
        {"ping echoes its arguments",
         ":bob!b@host PRIVMSG Parlomat :\x01PING 12345\x01",
         {"CTCPQuery|bob|-|PING|12345"},
         {"NOTICE bob :\x01PING 12345\x01"}},
        {"finger with an empty text keeps the blank",
         ":bob!b@host PRIVMSG Parlomat :\x01"
         "FINGER\x01",
         {"CTCPQuery|bob|-|FINGER|"},
         {"NOTICE bob :\x01"
          "FINGER \x01"}},
        {"userinfo",
         ":bob!b@host PRIVMSG Parlomat :\x01USERINFO\x01",
         {"CTCPQuery|bob|-|USERINFO|"},
         {"NOTICE bob :\x01USERINFO \x01"}},
        {"clientinfo",
         ":bob!b@host PRIVMSG Parlomat :\x01"
         "CLIENTINFO\x01",
         {"CTCPQuery|bob|-|CLIENTINFO|"},
         {"NOTICE bob :\x01"
          "CLIENTINFO TIdIRC 1.061 by Orvald Non-visual component for 32-bit "
          "IRC clients.\x01"}},
        {"a query to a channel is answered to the sender",
         ":bob!b@host PRIVMSG #room :\x01VERSION\x01",
         {"CTCPQuery|bob|#room|VERSION|"},
         {"NOTICE bob :\x01VERSION TIdIRC 1.061 by Orvald\x01"}},
        {"missing closing marker loses the last character",
         ":bob!b@host PRIVMSG Parlomat :\x01PING 12",
         {"CTCPQuery|bob|-|PING|1"},
         {"NOTICE bob :\x01PING 1\x01"}},
        {"lower-case version is not answered",
         ":bob!b@host PRIVMSG Parlomat :\x01version\x01",
         {"CTCPQuery|bob|-|version|"},
         {}},
        {"unknown and sound and error queries are not answered",
         ":bob!b@host PRIVMSG Parlomat :\x01SOUND ding.wav\x01",
         {"CTCPQuery|bob|-|SOUND|ding.wav"},
         {}},
        {"error",
         ":bob!b@host PRIVMSG Parlomat :\x01"
         "ERROR oops\x01",
         {"CTCPQuery|bob|-|ERROR|oops"},
         {}},
        {"an action is an event, not a query",
         ":bob!b@host PRIVMSG #room :\x01"
         "ACTION waves\x01",
         {"Action|bob|#room|waves"},
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case needs a client of its own: seven of them expect an answer, and one client
        // gives only four replies to a burst while its clock stands still.
        InboundClient c;
        c.Connect();
        c.Line(":Parlomat!me@host JOIN #room");
        // The client's own join makes it send "MODE #room ". Reading the sent lines here empties
        // them, so that the check below sees only what the tested line caused; the event log is
        // emptied for the same reason.
        c.Sent();
        c.log.Take();
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
        EXPECT_EQ(c.Sent(), test.sent);
    }
}

// Raw, query event and answer are written to one log, so the comparison checks their order and not
// just that each happened. An action ends after its event, with no Send entry.
TEST(CtcpQuery, the_raw_hook_comes_first_then_the_query_event_then_the_answer) {
    struct Case {
        const char* name;
        const char* line;
        Log events;
    } cases[] = {
        {"private version query",
         ":bob!b@host PRIVMSG Parlomat :\x01VERSION\x01",
         {"Raw|bob|PRIVMSG|Parlomat :\x01VERSION\x01", "CTCPQuery|bob|-|VERSION|",
          "Send|NOTICE bob :\x01VERSION TIdIRC 1.061 by Orvald\x01"}},
        {"ping query to a channel",
         ":bob!b@host PRIVMSG #room :\x01PING 12345\x01",
         {"Raw|bob|PRIVMSG|#room :\x01PING 12345\x01", "CTCPQuery|bob|#room|PING|12345",
          "Send|NOTICE bob :\x01PING 12345\x01"}},
        {"action",
         ":bob!b@host PRIVMSG #room :\x01"
         "ACTION waves\x01",
         {"Raw|bob|PRIVMSG|#room :\x01"
          "ACTION waves\x01",
          "Action|bob|#room|waves"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        c.Connect();
        c.Line(":Parlomat!me@host JOIN #room");
        c.log.Take();
        // Raw logging and the send hook are switched on only after the join, otherwise the JOIN
        // line and the MODE request it causes would stand in the log too.
        c.log.logRaw = true;
        c->Events.OnSend = [&](irc::TIdIRC&, const std::string& line) {
            c.log.lines.push_back("Send|" + line);
        };
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
    }
}

TEST(CtcpQuery, time_is_answered_with_the_local_date_and_time) {
    InboundClient c;
    c.Connect();
    // The answer is made somewhere between these two readings of the clock. Both are accepted,
    // because the second may change in between: with 10:15:07 before and 10:15:08 after, either is
    // right.
    const std::string before = platform::LocalShortDate() + " " + platform::LocalLongTime();
    c.Line(":bob!b@host PRIVMSG Parlomat :\x01TIME\x01");
    const std::string after = platform::LocalShortDate() + " " + platform::LocalLongTime();
    const Log sent = c.Sent();
    // This has to stop the test on failure, as sent[0] is read below.
    ASSERT_EQ(sent.size(), 1u);
    const std::string head = "NOTICE bob :\x01TIME Local time is ";
    EXPECT_TRUE(sent[0] == head + before + "\x01" || sent[0] == head + after + "\x01") << sent[0];
}

TEST(CtcpQuery, a_suppressing_handler_stops_the_answer_of_that_query_only) {
    InboundClient c;
    c.Connect();
    // The flag is set anew for each query, true for VERSION and false for PING, and is looked at
    // after the handler returns. The event is raised for both; just the answer to VERSION is held
    // back.
    c->Events.OnCTCPQuery = [](irc::TIdIRC&, irc::TIdIRCUser*, irc::TIdIRCChannel*,
                               const std::string& command, const std::string&,
                               bool& suppress) { suppress = command == "VERSION"; };
    c.Lines({":bob!b@host PRIVMSG Parlomat :\x01VERSION\x01",
             ":bob!b@host PRIVMSG Parlomat :\x01PING 1 2\x01"});
    EXPECT_EQ(c.Sent(), Log{"NOTICE bob :\x01PING 1 2\x01"});
}

// Texts given by the host take the place of the built-in ones, and the command word is still put
// in front: "Parlo 2" goes out as "VERSION Parlo 2".
TEST(CtcpQuery, the_host_replies_are_sent_and_the_sender_is_held_once_more) {
    InboundClient c;
    irc::TIdIRCReplies replies;
    replies.Finger = "idle";
    replies.Version = "Parlo 2";
    c->SetReplies(replies);
    c.Connect();
    int held = 0;
    // Each query overwrites held, so the value checked below is the count for ann, the last to
    // ask, read while the handler runs. The pointer is used inside the handler only, as the counts
    // differ once the line is done.
    c->Events.OnCTCPQuery = [&](irc::TIdIRC&, irc::TIdIRCUser* user, irc::TIdIRCChannel*,
                                const std::string&, const std::string&,
                                bool&) { held = user->RefCount; };
    c.Lines({":bob!b@host PRIVMSG Parlomat :\x01VERSION\x01",
             ":ann!a@host PRIVMSG Parlomat :\x01"
             "FINGER\x01"});
    // The parentheses around a Log with several entries are needed: the macro would otherwise take
    // the commas inside the braces as separators between its own arguments.
    EXPECT_EQ(c.Sent(), (Log{"NOTICE bob :\x01VERSION Parlo 2\x01",
                             "NOTICE ann :\x01"
                             "FINGER idle\x01"}));
    EXPECT_EQ(held, 2);
    EXPECT_EQ(c.RefCount("bob"), -1);
    EXPECT_EQ(c.RefCount("ann"), -1);
}

// The query event comes first even without a connection. The failure of the answer then arrives as
// an Error event, not as an exception out of the call that handed in the line.
TEST(CtcpQuery, answers_without_a_connection_are_reported_as_errors) {
    InboundClient c;  // never connected
    c.Line(":bob!b@host PRIVMSG Parlomat :\x01VERSION\x01");
    EXPECT_EQ(c.log.Take(), (Log{"CTCPQuery|bob|-|VERSION|", "Error|-||Not connected to server."}));
}

// A reply is a NOTICE whose text starts with the marker. With the marker further in, the text is
// an ordinary notice and keeps its markers.
TEST(CtcpReply, replies_raise_their_event_and_dcc_replies_nothing) {
    struct Case {
        const char* name;
        const char* line;
        Log events;
    } cases[] = {
        {"version reply",
         ":bob!b@host NOTICE Parlomat :\x01VERSION other 1.0\x01",
         {"CTCPReply|bob|-|VERSION|other 1.0"}},
        {"unknown reply",
         ":bob!b@host NOTICE #room :\x01WHATEVER x\x01",
         {"CTCPReply|bob|#room|WHATEVER|x"}},
        {"dcc reply",
         ":bob!b@host NOTICE Parlomat :\x01"
         "DCC SEND a.txt 3232235777 5000 1024\x01",
         {}},
        {"marker not first",
         ":bob!b@host NOTICE Parlomat :a\x01VERSION\x01",
         {"Notice|bob|-|a\x01VERSION\x01"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        c.Connect();
        c.Line(":Parlomat!me@host JOIN #room");
        c.log.Take();
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
        // The sent lines were not emptied after the join, so its MODE request is still there. That
        // it stands alone shows that no reply was answered, which keeps two clients from answering
        // each other without end.
        EXPECT_EQ(c.Sent(), Log{"MODE #room "});
    }
}

// The limit is shared by all senders: twenty different nicks get four replies between them, not
// one each. The first request refused is noted at once, and later ones are gathered until the
// minute is over.
TEST(CtcpQuery, a_storm_of_requests_gets_few_replies_and_one_note_a_minute) {
    InboundClient c;
    c.Connect();
    std::vector<std::string> notes;
    c->Events.OnOperatorNote = [&](irc::TIdIRC&, const std::string& note) {
        notes.push_back(note);
    };
    // Twenty nicks ask for the version three times each, at once.
    for (int round = 0; round < 3; ++round) {
        for (int n = 1; n <= 20; ++n) {
            c.Line(":u" + std::to_string(n) + "!u@host PRIVMSG Parlomat :\x01VERSION\x01");
        }
    }
    Log replies = c.Sent();
    EXPECT_EQ(replies.size(), 4u);
    for (const std::string& reply : replies)
        EXPECT_NE(reply.find(":\x01VERSION "), std::string::npos) << reply;
    EXPECT_EQ(notes, Log{"1 CTCP request not answered (flood)"});

    // The rest are told once the minute is over, in one line.
    c.clock.Advance(59999);
    EXPECT_EQ(notes.size(), 1u);
    c.clock.Advance(1);
    // Of 60 requests 4 were answered, which leaves 56. One was told at once, so the second note
    // counts 55.
    EXPECT_EQ(notes, (Log{"1 CTCP request not answered (flood)",
                          "55 CTCP requests not answered (flood)"}));

    // Ten seconds after the storm a request is answered again.
    c.Line(":u1!u@host PRIVMSG Parlomat :\x01VERSION\x01");
    EXPECT_EQ(c.Sent().size(), 1u);
    // Requests that get no reply anyway (an action, an unknown command) count against nothing.
    c.Line(
        ":u2!u@host PRIVMSG Parlomat :\x01"
        "ACTION waves\x01");
    c.Line(":u2!u@host PRIVMSG Parlomat :\x01WHATEVER\x01");
    c.Line(":u2!u@host PRIVMSG Parlomat :\x01TIME\x01");
    // The single line is the answer to TIME; the action and the unknown command add neither a
    // reply nor a note.
    EXPECT_EQ(c.Sent().size(), 1u);
    EXPECT_EQ(notes.size(), 2u);
}

// The words after DCC are cut at every single blank and taken by position, and addresses, ports
// and sizes are passed on as text. "SEND my file.txt 1 2 3" therefore gives the file "my", the
// address "file.txt", the port "1" and the size "2", and the last word is ignored. A doubled blank
// makes an empty word that takes a position. An offer with too few words or an unknown kind raises
// no event at all, not even the query event.
TEST(Dcc, offers_are_reported_as_written_and_never_answered) {
    struct Case {
        const char* name;
        const char* args;
        Log events;
    } cases[] = {
        {"send from a decimal address",
         "SEND a.txt 3232235777 5000 1024",
         {"DCCSend|bob|3232235777|5000|a.txt|1024"}},
        {"chat skips its first word", "CHAT chat 2130706433 6000", {"DCCChat|bob|2130706433|6000"}},
        {"resume", "RESUME a.txt 5000 512", {"DCCResume|bob|5000|a.txt|512"}},
        {"accept", "ACCEPT a.txt 5000 512", {"DCCAccept|bob|5000|a.txt|512"}},
        {"a file name with blanks is cut like any text",
         "SEND my file.txt 1 2 3",
         {"DCCSend|bob|file.txt|1|my|2"}},
        {"doubled blanks give empty words",
         "SEND a.txt  5000 1024",
         {"DCCSend|bob||5000|a.txt|1024"}},
        {"too few words for a send", "SEND a.txt 3232235777 5000", {}},
        {"too few words for a chat", "CHAT chat 2130706433", {}},
        {"unknown kind", "XMIT a.txt 1 2 3", {}},
        {"lower-case kind", "send a.txt 1 2 3", {}},
        {"nothing at all", "", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        c.Connect();
        // The first piece must be a std::string, since two plain literals or pointers cannot be
        // joined with +. The blank after DCC is always there, so the case with empty arguments
        // sends "DCC " and nothing more.
        c.Line(std::string(":bob!b@host PRIVMSG Parlomat :\x01"
                           "DCC ") +
               test.args + "\x01");
        EXPECT_EQ(c.log.Take(), test.events);
        // No channel is joined in this test, so not even a MODE request may show up here.
        EXPECT_EQ(c.Sent(), Log{});
    }
}

}  // namespace
