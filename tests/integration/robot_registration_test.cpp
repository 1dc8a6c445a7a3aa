// The robot getting onto a real ngircd whatever the server's greeting and its nicks look like: a
// server without a message of the day, and nicks that other users hold already.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/integration/robotrig.h"

using namespace robottest;

namespace {

int JoinsOfCommandChannel(const RobotRig& rig) {
    return static_cast<int>(std::count_if(
        rig.Sent().begin(), rig.Sent().end(),
        [](const SentLine& sent) { return sent.line == std::string("JOIN ") + kCommandChannel; }));
}

}  // namespace

// ngircd without a MOTD file ends its greeting with 422, and the rig is ready only once the robot
// sits in its command channel.
TEST(RobotRegistration, a_greeting_without_a_message_of_the_day_joins_the_command_channel_once) {
    testsupport::NgircdServer server;  // no MOTD file
    ASSERT_TRUE(server.Started()) << server.Error();
    RobotRig rig(server.Port(), {});
    ASSERT_TRUE(rig.Ready()) << rig.Failure() << "\nserver log:\n" << server.Log();
    // A MOTD asked for later ends with 422 again; the robot does not join a second time.
    rig.Form().IRCClient.SendRaw("MOTD");
    auto peer = rig.Connect("watcher", kCommandChannel);
    ASSERT_TRUE(peer != nullptr);
    ASSERT_TRUE(rig.Settle(*peer));
    EXPECT_EQ(JoinsOfCommandChannel(rig), 1);
}

// Two users hold the nick and the alternative nick; ngircd takes nicks of at most 9 bytes and
// says so in its 005, so the robot registers as the nick cut to 7 with two underscores.
TEST(RobotRegistration, with_the_nick_and_the_alternative_taken_the_robot_registers_as_the_next) {
    testsupport::NgircdServer server;
    ASSERT_TRUE(server.Started()) << server.Error();
    testsupport::IrcPeer holder(server.Port());
    testsupport::IrcPeer altHolder(server.Port());
    ASSERT_TRUE(holder.Connected() && holder.Register(kRobotNick));
    ASSERT_TRUE(altHolder.Connected() && altHolder.Register(std::string(kRobotNick) + "_"));
    RobotRig rig(server.Port(), {});
    ASSERT_TRUE(rig.Ready()) << rig.Failure() << "\nserver log:\n" << server.Log();
    EXPECT_EQ(rig.Form().IRCClient.CurrentNick, "Parloma__");
    EXPECT_EQ(rig.Form().IRCClient.ServerNickLength, 9u);
    // The server knows the robot by that nick: a user reaches it there.
    auto ann = rig.Connect("ann");
    ann->SendLine("PRIVMSG Parloma__ :hello");
    const auto answer = rig.Await(*ann, [](const std::string& line) {
        return line.rfind(":Parloma__!", 0) == 0 && TextOf(line, "PRIVMSG", "ann");
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(TextOf(*answer, "PRIVMSG", "ann"), "Hi there!");
}
