// The client's published settings: defaults, the rules for assigning them while connected or
// not, the reply texts' copy, and the state's change notification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/idirc.h"
#include "tests/support/scriptedclient.h"

namespace {

using testsupport::ScriptedClient;

TEST(ClientSettings, a_new_client_has_the_defaults) {
    ScriptedClient s;
    const irc::TIdIRC& c = s.client;
    EXPECT_EQ(c.Nick(), "Nick");
    EXPECT_EQ(c.AltNick(), "OtherNick");
    EXPECT_EQ(c.Username(), "username");
    EXPECT_EQ(c.RealName(), "Real name");
    EXPECT_EQ(c.Password(), "");
    EXPECT_EQ(c.Port, 6667);
    EXPECT_EQ(c.UserMode(), 0);
    EXPECT_EQ(c.State(), irc::stDisconnected);
    EXPECT_EQ(c.CurrentNick, "");
    EXPECT_EQ(c.ServerName, "");
    EXPECT_EQ(c.MaxLineLength, 16384);
    EXPECT_EQ(c.MaxLineAction, irc::maException);
    EXPECT_EQ(c.ReadTimeout, 0);
    EXPECT_EQ(c.Replies().Version, "TIdIRC 1.061 by Orvald");
    // rfind with start position 0 can match at the very beginning alone, so a result of 0 means
    // "starts with". The space at the end of the prefix requires the version text to be followed
    // by a separator, while the rest stays open.
    EXPECT_EQ(c.Replies().ClientInfo.rfind("TIdIRC 1.061 by Orvald ", 0), 0u);
    EXPECT_FALSE(c.IsConnected());
}

TEST(ClientSettings, nick_while_connected_sends_a_nick_line_and_stores_nothing) {
    ScriptedClient s;
    s.client.SetNick("Parlomat");
    s.Connect();
    s.client.SetNick("Other");
    const auto written = s.Server().Written();
    // back() on an empty container is undefined, so the test has to stop here if nothing was
    // written.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "NICK Other");
    // Sending the NICK line alone must not rename the client: both the current and the stored nick
    // still read as before the call.
    EXPECT_EQ(s.client.CurrentNick, "Parlomat");
    EXPECT_EQ(s.client.Nick(), "Parlomat");
    // Reading Nick while connected yields CurrentNick, whatever the stored value is.
    s.client.CurrentNick = "Renamed";
    EXPECT_EQ(s.client.Nick(), "Renamed");
    // The stored value was never touched: after the close it reads again.
    s.client.CloseConnection(true);
    EXPECT_EQ(s.client.Nick(), "Parlomat");
}

TEST(ClientSettings, settings_are_stored_while_not_connected) {
    ScriptedClient s;
    std::vector<std::string> errors;
    s.client.Events.OnError = [&](irc::TIdIRC&, irc::TIdIRCUser*, const std::string&,
                                  const std::string& text) { errors.push_back(text); };
    s.client.SetNick("bot");
    // Assigning the value it already has must be as silent as the first assignment; the errors
    // list checked at the end covers both calls.
    s.client.SetNick("bot");
    s.client.SetAltNick("bot_");
    s.client.SetUsername("ident");
    s.client.SetRealName("A robot");
    s.client.SetPassword("secret");
    s.client.SetUserMode(irc::umInvisible | irc::umWallops);
    EXPECT_EQ(s.client.Nick(), "bot");
    EXPECT_EQ(s.client.AltNick(), "bot_");
    EXPECT_EQ(s.client.Username(), "ident");
    EXPECT_EQ(s.client.RealName(), "A robot");
    EXPECT_EQ(s.client.Password(), "secret");
    EXPECT_EQ(s.client.UserMode(), irc::umInvisible | irc::umWallops);
    // Setting the nick while not connected sends nothing, so nothing reports a missing link.
    EXPECT_TRUE(errors.empty());
}

TEST(ClientSettings, user_mode_is_ignored_while_connected) {
    ScriptedClient s;
    s.client.SetUserMode(irc::umOperator);
    s.Connect();
    s.client.SetUserMode(irc::umInvisible);
    // The mode stored before Connect survives the second assignment, which is dropped without an
    // error. After the close the same assignment takes effect.
    EXPECT_EQ(s.client.UserMode(), irc::umOperator);
    s.client.CloseConnection(true);
    s.client.SetUserMode(irc::umInvisible);
    EXPECT_EQ(s.client.UserMode(), irc::umInvisible);
}

// A sibling of TIdIRCReplies under the same base: SetReplies accepts it by type, but it has no
// reply texts to copy.
class NotReplies : public irc::TPersistent {};

TEST(ClientSettings, replies_copy_from_replies_only) {
    ScriptedClient s;
    irc::TIdIRCReplies mine;
    mine.Finger = "f";
    mine.Version = "v";
    mine.UserInfo = "u";
    mine.ClientInfo = "c";
    s.client.SetReplies(mine);
    // Changing the source after SetReplies shows that the client holds its own copy: Version must
    // still read "v".
    mine.Version = "changed afterwards";
    EXPECT_EQ(s.client.Replies().Finger, "f");
    EXPECT_EQ(s.client.Replies().Version, "v");
    EXPECT_EQ(s.client.Replies().UserInfo, "u");
    EXPECT_EQ(s.client.Replies().ClientInfo, "c");

    // Neither a foreign subclass nor the plain base may clear or alter the texts, so all four
    // still come from the earlier copy.
    s.client.SetReplies(NotReplies());
    s.client.SetReplies(irc::TPersistent());
    EXPECT_EQ(s.client.Replies().Finger, "f");
    EXPECT_EQ(s.client.Replies().Version, "v");
    EXPECT_EQ(s.client.Replies().UserInfo, "u");
    EXPECT_EQ(s.client.Replies().ClientInfo, "c");

    irc::TIdIRCReplies copy;
    copy.Assign(s.client.Replies());
    EXPECT_EQ(copy.ClientInfo, "c");
}

TEST(ClientSettings, state_changes_are_reported_once_per_new_value) {
    ScriptedClient s;
    std::vector<irc::ConnectionState> seen;
    // The handler reads the state from the client itself, so the list also proves that the new
    // value is already in place when the event is raised.
    s.client.Events.OnStateChange = [&](irc::TIdIRC& c) { seen.push_back(c.State()); };
    // A new client is already stDisconnected, so this call changes nothing. Of the four calls, the
    // first and the third repeat the current value, which leaves two events.
    s.client.SetState(irc::stDisconnected);
    s.client.SetState(irc::stOnline);
    s.client.SetState(irc::stOnline);
    s.client.SetState(irc::stRegistering);
    EXPECT_EQ(seen, (std::vector<irc::ConnectionState>{irc::stOnline, irc::stRegistering}));
}

}  // namespace
