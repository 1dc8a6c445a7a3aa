// The robot getting onto a real ngircd whatever the server's greeting looks like: a server without
// a message of the day.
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
