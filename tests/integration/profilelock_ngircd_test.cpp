// One robot per profile, with the real program: a robot without a window online on a real ngircd
// holds its profile; a second one, without a window or in one, is refused and says who holds it,
// and the profile dialog will not delete the profile under it. Killed with SIGKILL, the first
// robot leaves no lock behind, and the window's robot goes online.
#include <signal.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <regex>

#include "app/program.h"
#include "profiles/profilefile.h"
#include "profiles/profilelock.h"
#include "tests/app/windowtesting.h"
#include "tests/integration/robotrig.h"
#include "tests/support/childprocess.h"
#include "tests/support/ircpeer.h"
#include "tests/support/ngircd.h"
#include "tests/support/processevents.h"

namespace {

using namespace robottest;
using profiles::Setting;
using testsupport::ProcessEventsUntil;

const std::vector<testsupport::EnvironmentVariable> kNoDisplay = {
    {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

TEST(ProfileLock, a_second_robot_on_a_profile_is_refused_until_the_first_is_killed) {
    testsupport::NgircdOptions options;
    options.motd = true;
    testsupport::NgircdServer server(options);
    ASSERT_TRUE(server.Started()) << server.Error();
    windowtesting::WorkFolder folder;
    folder.WriteFile("KeyWords.PM2", kKeyWords);
    folder.WriteFile("Answers.PM2", kAnswers);
    folder.WriteFile("Reactions.PM2", kReactions);
    std::filesystem::create_directory(folder / "PROFILES");
    profiles::Profile profile(folder.Path(), "bot");
    profile.Write(Setting::Server, "127.0.0.1");
    profile.Write(Setting::Port, std::to_string(server.Port()));
    profile.Write(Setting::NickName, kRobotNick);
    profile.Write(Setting::CommandChannel, kCommandChannel);
    testsupport::IrcPeer watcher(server.Port());
    ASSERT_TRUE(watcher.Register("watcher"));
    watcher.SendLine(std::string("JOIN ") + kCommandChannel);
    ASSERT_TRUE(watcher.WaitForCommand("366"));

    testsupport::BackgroundProgram first(PARLO_PROGRAM, {"--headless", "--profile", "bot"},
                                         folder.Path(), kNoDisplay);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(watcher.WaitForLine(
        [](const std::string& l) {
            return FromRobot(l) && testsupport::IrcPeer::CommandOf(l) == "JOIN";
        },
        15s))
        << first.Err();
    const auto holder = profiles::ProfileHolder(folder.Path(), "bot");
    ASSERT_TRUE(holder);
    ASSERT_GT(holder->pid, 0);
    EXPECT_NE(holder->pid, ::getpid());
    const std::string refusal = "Profile bot is in use by process " + std::to_string(holder->pid);

    // A second robot without a window: refused with its own exit status, never on the server.
    const auto second = testsupport::RunProgram(PARLO_PROGRAM, {"--headless", "--profile", "bot"},
                                                folder.Path(), "", kNoDisplay);
    EXPECT_EQ(second.exitStatus, 3);
    EXPECT_EQ(second.err, refusal + ".\n");
    EXPECT_FALSE(watcher.WaitForLine(
        [](const std::string& l) {
            return l.find(std::string(kRobotNick) + "_") != std::string::npos;
        },
        300ms));

    // A robot in a window: the error box, and the window stays offline.
    windowtesting::ErrorBoxes boxes;
    windowtesting::DialogBoxes dialogBoxes;
    auto program = std::make_unique<app::Program>();
    program->LoadProfile("bot");
    program->MainForm.show();
    program->MainForm.OnlineButton()->click();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{refusal + "."});
    EXPECT_TRUE(program->MainForm.OnlineButton()->isEnabled());
    EXPECT_FALSE(program->MainForm.OfflineButton()->isEnabled());
    EXPECT_FALSE(program->MainForm.IRCClient.IsConnected());

    // The profile dialog shows who holds it and keeps it.
    auto& dialog = program->ProfileForm;
    dialog.show();
    ASSERT_EQ(dialog.ProfileListBox()->count(), 1);
    EXPECT_EQ(dialog.ProfileListBox()->item(0)->text().toStdString(),
              "bot (in use by process " + std::to_string(holder->pid) + ")");
    dialog.ProfileListBox()->setCurrentRow(0);
    emit dialog.ProfileListBox()->itemClicked(dialog.ProfileListBox()->item(0));
    EXPECT_EQ(dialog.ProfileEdit()->text(), "bot");
    dialogBoxes.answers = {true};
    dialog.DeleteButton()->click();
    ASSERT_EQ(dialogBoxes.shown.size(), 1u);
    EXPECT_EQ(dialogBoxes.shown[0].text, refusal);
    EXPECT_TRUE(std::filesystem::exists(profiles::ProfilePath(folder.Path(), "bot")));
    dialog.CancelButton()->click();

    // Killed without a chance to clean up: the kernel lets go of its lock.
    first.Signal(SIGKILL);
    ASSERT_TRUE(first.WaitForExit(10s).has_value());
    EXPECT_FALSE(profiles::ProfileHolder(folder.Path(), "bot"));
    program->MainForm.OnlineButton()->click();
    EXPECT_EQ(boxes.texts.size(), 1u) << boxes.texts.back();
    EXPECT_TRUE(ProcessEventsUntil([&] { return program->MainForm.IRCClient.IsConnected(); }, 10s));
    const auto mine = profiles::ProfileHolder(folder.Path(), "bot");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->pid, ::getpid());

    // Offline lets go of it again.
    program->MainForm.OfflineButton()->click();
    EXPECT_FALSE(profiles::ProfileHolder(folder.Path(), "bot"));
    program->MainForm.close();
}

}  // namespace
