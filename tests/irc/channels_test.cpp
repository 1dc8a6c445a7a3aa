// Channel records: members from names lists and joins, their flags, the update events, and
// mode strings applied to a channel.
#include <gtest/gtest.h>

#include "tests/irc/inboundfixture.h"

namespace {

using inboundtest::InboundClient;
using Log = std::vector<std::string>;

// A client that is in #room, with the events of joining already taken from the log.
void JoinRoom(InboundClient& c, const char* names = nullptr) {
    c.Connect();
    c.Line(":Parlomat!me@host JOIN #room");
    if (names != nullptr)
        c.Line(std::string(":srv 353 Parlomat = #room :") + names);
    c.log.Take();
}

TEST(AddMember, names_entries_give_nicks_and_flags) {
    struct Case {
        const char* name;
        const char* entry;
        Log members;
    } cases[] = {
        {"operator", "@alice", {"alice:1"}},
        {"voiced", "+bob", {"bob:2"}},
        {"plain", "carol", {"carol:0"}},
        {"only the first mark counts", "@+dave", {"+dave:1"}},
        {"operator with a trailing plus is voiced too", "@dave+", {"dave:3"}},
        {"a trailing plus without operator stays", "+dave+", {"dave+:2"}},
        {"a lone mark names nobody", "@", {}},
        {"an empty entry names nobody", "", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        JoinRoom(c);
        c->Channels.Find("#room")->AddMember(test.entry, "");
        EXPECT_EQ(c.Members("#room"), test.members);
        EXPECT_EQ(c->Users.Count(), 1 + static_cast<int>(test.members.size()));
    }
}

TEST(AddMember, a_known_member_keeps_its_flags_and_takes_no_second_reference) {
    InboundClient c;
    JoinRoom(c, "@alice bob");
    c.Line(":srv 353 Parlomat = #room :+ALICE @bob");
    EXPECT_EQ(c.Members("#room"), (Log{"alice:1", "bob:0"}));
    EXPECT_EQ(c.RefCount("alice"), 1);
}

TEST(NamesList, doubled_and_trailing_blanks_add_nobody) {
    InboundClient c;
    JoinRoom(c);
    c.Line(":srv 353 Parlomat = #room :@op  +voice plain ");
    EXPECT_EQ(c.log.Take(), (Log{"System|(server)|353|NAMES|#room :@op  +voice plain ",
                                 "Update|#room|cuNames|-|0"}));
    EXPECT_EQ(c.Members("#room"), (Log{"op:1", "voice:2", "plain:0"}));
    EXPECT_EQ(c.RefCount(""), -1);  // the server's record is not held by a member
}

TEST(ChannelRecord, member_operations_for_unknown_users_change_and_raise_nothing) {
    InboundClient c;
    JoinRoom(c, "bob");
    irc::TIdIRCChannel* room = c->Channels.Find("#room");
    irc::TIdIRCUser stranger;
    stranger.Nick = "stranger";
    room->MemberJoined(nullptr);
    for (irc::TIdIRCUser* user : {static_cast<irc::TIdIRCUser*>(nullptr), &stranger}) {
        room->MemberParted(user);
        room->MemberKicked(user);
        room->MemberQuit(user);
        room->RenameMember(user, "x");
        room->GiveOp(user);
        room->TakeOp(user);
        room->GiveVoice(user);
        room->TakeVoice(user);
    }
    EXPECT_EQ(c.log.Take(), Log{});
    EXPECT_EQ(c.Members("#room"), Log{"bob:0"});
    irc::TIdIRCUser* bob = c->Users.Find("bob");
    room->MemberJoined(bob);  // already a member
    EXPECT_EQ(c.log.Take(), Log{});
}

TEST(ChannelRecord, setters_report_every_change_also_to_the_same_value) {
    InboundClient c;
    JoinRoom(c);
    irc::TIdIRCChannel* room = c->Channels.Find("#room");
    room->SetTopic("t");
    room->SetTopic("t");
    room->SetLimit(0);
    room->SetKey("");
    room->SetModes(room->Modes);
    EXPECT_EQ(c.log.Take(), (Log{"Update|#room|cuTopic|-|0", "Update|#room|cuTopic|-|0",
                                 "Update|#room|cuMode|-|0", "Update|#room|cuMode|-|0",
                                 "Update|#room|cuMode|-|0"}));
}

TEST(ChannelRecord, the_update_handler_is_the_one_bound_when_the_record_was_made) {
    InboundClient c;
    c.Connect();
    c.Line(":Parlomat!me@host JOIN #old");
    Log later;
    c->Events.OnChannelUpdate = [&](irc::TIdIRCChannel& channel, irc::TIdIRCChannelUpdateType,
                                    irc::TIdIRCUser*, int) { later.push_back(channel.Name); };
    c.Line(":Parlomat!me@host JOIN #new");
    c->Events.OnTopic = nullptr;
    c.log.Take();
    c.Lines({":op!o@host TOPIC #old :a", ":op!o@host TOPIC #new :b"});
    EXPECT_EQ(c.log.Take(), Log{"Update|#old|cuTopic|-|0"});
    EXPECT_EQ(later, Log{"#new"});
}

TEST(ChannelTable, names_are_compared_without_regard_to_case) {
    InboundClient c;
    JoinRoom(c, "bob");
    c.Line(":bob!b@host PRIVMSG #ROOM :hi");
    EXPECT_EQ(c.log.Take(), Log{"Message|bob|#room|hi"});
    EXPECT_EQ(c->Channels.IndexOf("#Room"), 0);
    c->Channels.Remove("#rOOm");
    EXPECT_EQ(c->Channels.Count(), 0);
}

TEST(ChannelModes, mode_strings_change_flags_key_and_limit) {
    using namespace irc;
    struct Case {
        const char* name;
        const char* modeLine;  // after "MODE #room "
        int modes;
        const char* key;
        int limit;
        Log updates;
    } cases[] = {
        {"flags", "+nt", chmNoOutside | chmTopicLocked, "", 0, {"Update|#room|cuMode|-|0"}},
        {"the same flags again raise nothing", "+nt-ps", chmNoOutside | chmTopicLocked, "", 0, {}},
        {"a key",
         "+k secret",
         chmNoOutside | chmTopicLocked | chmKey,
         "secret",
         0,
         {"Update|#room|cuMode|-|0", "Update|#room|cuMode|-|0"}},
        {"the key again reports the key only",
         "+k secret",
         chmNoOutside | chmTopicLocked | chmKey,
         "secret",
         0,
         {"Update|#room|cuMode|-|0"}},
        {"a limit that is not a number",
         "+l many",
         chmNoOutside | chmTopicLocked | chmKey | chmLimit,
         "secret",
         0,
         {"Update|#room|cuMode|-|0", "Update|#room|cuMode|-|0"}},
        // A minus k takes no parameter, so the limit reads the key text.
        {"minus k leaves its parameter to the next letter",
         "-k+l secret 5",
         chmNoOutside | chmTopicLocked | chmLimit,
         "",
         0,
         {"Update|#room|cuMode|-|0", "Update|#room|cuMode|-|0", "Update|#room|cuMode|-|0"}},
        {"a limit",
         "+l 25",
         chmNoOutside | chmTopicLocked | chmLimit,
         "",
         25,
         {"Update|#room|cuMode|-|0"}},
        {"limit off",
         "-l",
         chmNoOutside | chmTopicLocked,
         "",
         0,
         {"Update|#room|cuMode|-|0", "Update|#room|cuMode|-|0"}},
        {"all six flags",
         "+imnpst-n",
         chmInviteOnly | chmModerated | chmPrivate | chmSecret | chmTopicLocked,
         "",
         0,
         {"Update|#room|cuMode|-|0"}},
        {"a minus sign stays until a plus",
         "-im+m-xyz",
         chmModerated | chmPrivate | chmSecret | chmTopicLocked,
         "",
         0,
         {"Update|#room|cuMode|-|0"}},
    };
    InboundClient c;
    JoinRoom(c);
    c->Events.OnChannelMode = nullptr;
    const TIdIRCChannel* room = c->Channels.Find("#room");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        c.Line(std::string(":op!o@host MODE #room ") + test.modeLine);
        EXPECT_EQ(int{room->Modes}, test.modes);
        EXPECT_EQ(room->Key, test.key);
        EXPECT_EQ(room->Limit, test.limit);
        EXPECT_EQ(c.log.Take(), test.updates);
    }
}

TEST(ChannelModes, bans_ops_and_voices_take_their_parameters_in_order) {
    struct Case {
        const char* name;
        const char* line;
        Log events;
        Log members;
    } cases[] = {
        {"ban and unban",
         ":op!o@host MODE #room +b-b *!*@bad *!*@good",
         {"ChannelMode|op|#room|#room|+b-b *!*@bad *!*@good", "Ban|op|#room|*!*@bad",
          "Unban|op|#room|*!*@good"},
         {"alice:0", "bob:2"}},
        {"an unknown letter takes no parameter, so the later ones shift",
         ":op!o@host MODE #room +eo alice bob",
         {"ChannelMode|op|#room|#room|+eo alice bob", "Op|op|#room|alice",
          "Update|#room|cuUser|alice|1"},
         {"alice:1", "bob:2"}},
        {"doubled blanks give an empty parameter",
         ":op!o@host MODE #room +ov  bob",
         {"ChannelMode|op|#room|#room|+ov bob", "Op|op|#room|-", "Voice|op|#room|bob",
          "Update|#room|cuUser|bob|2"},
         {"alice:0", "bob:2"}},
        {"voice taken and op given",
         ":op!o@host MODE #room -v+o bob bob",
         {"ChannelMode|op|#room|#room|-v+o bob bob", "Devoice|op|#room|bob",
          "Update|#room|cuUser|bob|0", "Op|op|#room|bob", "Update|#room|cuUser|bob|1"},
         {"alice:0", "bob:1"}},
        {"a server as setter",
         ":srv MODE #room +o alice",
         {"ChannelMode|(server)|#room|#room|+o alice", "Op|(server)|#room|alice",
          "Update|#room|cuUser|alice|1"},
         {"alice:1", "bob:2"}},
        {"parameters past the last slot are empty",
         ":op!o@host MODE #room +bbb",
         {"ChannelMode|op|#room|#room|+bbb", "Ban|op|#room|", "Ban|op|#room|", "Ban|op|#room|"},
         {"alice:0", "bob:2"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        InboundClient c;
        JoinRoom(c, "alice +bob");
        c.Line(test.line);
        EXPECT_EQ(c.log.Take(), test.events);
        EXPECT_EQ(c.Members("#room"), test.members);
    }
}

TEST(ChannelModes, a_parameter_is_consumed_also_without_a_handler) {
    InboundClient c;
    JoinRoom(c, "alice bob");
    c->Events.OnBan = nullptr;
    c.Line(":op!o@host MODE #room +bo *!*@x bob");
    EXPECT_EQ(c.Members("#room"), (Log{"alice:0", "bob:1"}));
}

TEST(ChannelModes, the_server_mode_reply_fills_a_joined_channel) {
    InboundClient c;
    JoinRoom(c);
    c.Line(":srv 324 Parlomat #room +ntlk 30 secret");
    EXPECT_EQ(c.log.Take(),
              (Log{"ChannelMode|-|#room|#room|+ntlk 30 secret", "Update|#room|cuMode|-|0",
                   "Update|#room|cuMode|-|0", "Update|#room|cuMode|-|0"}));
    const irc::TIdIRCChannel* room = c->Channels.Find("#room");
    EXPECT_EQ(room->Modes, irc::chmNoOutside | irc::chmTopicLocked | irc::chmLimit | irc::chmKey);
    EXPECT_EQ(room->Limit, 30);
    EXPECT_EQ(room->Key, "secret");
    c.Line(":srv 324 Parlomat #elsewhere +n");
    EXPECT_EQ(c.log.Take(), Log{"ChannelMode|-|-|#elsewhere|+n"});
}

TEST(ChannelRecord, records_stay_after_the_connection_closes_until_the_next_connect) {
    InboundClient c;
    JoinRoom(c, "bob");
    c->CloseConnection(true);
    ASSERT_EQ(c->Channels.Count(), 1);
    EXPECT_TRUE(c->Channels.At(0)->Active);
    EXPECT_EQ(c.RefCount("bob"), 1);
    c->ConnectToServer();
    EXPECT_EQ(c->Channels.Count(), 0);
    EXPECT_EQ(c.RefCount("bob"), -1);
}

}  // namespace
