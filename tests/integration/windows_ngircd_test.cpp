// The operator's windows against a real server: a profile made in the profile dialog and filled
// in the options dialog, "Online", the join of the command channel at the end of the greeting, a
// raw line typed by the operator, "Offline" and the close request while online. A second user on
// the server sees what the robot does.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/program.h"
#include "platform/tickcount.h"
#include "tests/app/windowtesting.h"
#include "tests/support/ircpeer.h"
#include "tests/support/ngircd.h"
#include "tests/support/processevents.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessEventsUntil;

constexpr const char* kChannel = "#ops";

class WindowsOnServer {
  public:
    explicit WindowsOnServer(bool motd) {
        testsupport::NgircdOptions options;
        options.motd = motd;
        server = std::make_unique<testsupport::NgircdServer>(options);
        folder.WriteKnowledgeFiles();
        program = std::make_unique<app::Program>();
        program->MainForm.show();
    }
    ~WindowsOnServer() {
        program->MainForm.close();
        program.reset();
    }

    // The operator's way: create the profile, fill in the connection in the options dialog.
    void MakeProfile(const std::string& nick) {
        auto& profile = program->ProfileForm;
        profile.show();
        profile.ProfileEdit()->setText(QStringLiteral("live"));
        profile.CreateButton()->click();
        auto& options = program->OptionsForm;
        options.show();
        const auto set = [&](const char* edit, const QString& text) {
            options.findChild<QLineEdit*>(edit)->setText(text);
        };
        set("ServerEdit", QStringLiteral("127.0.0.1"));
        set("PortEdit", QString::number(server->Port()));
        set("NickEdit", QString::fromStdString(nick));
        set("CommandChannelEdit", QString::fromLatin1(kChannel));
        options.ApplyButton()->click();
    }

    // A user in the command channel, there before the robot comes.
    std::unique_ptr<testsupport::IrcPeer> Watcher() {
        auto peer = std::make_unique<testsupport::IrcPeer>(server->Port());
        EXPECT_TRUE(peer->Register("watcher"));
        peer->SendLine(std::string("JOIN ") + kChannel);
        EXPECT_TRUE(peer->WaitForCommand("366").has_value());
        return peer;
    }

    // Waits for a line of the peer while the windows keep running.
    std::optional<std::string> Await(testsupport::IrcPeer& peer,
                                     const std::function<bool(const std::string&)>& match,
                                     std::chrono::milliseconds timeout = 10s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            ProcessEventsUntil([] { return false; }, 20ms);
            if (auto line = peer.WaitForLine(match, 20ms)) {
                return line;
            }
        }
        return std::nullopt;
    }

    app::TMainForm& Main() { return program->MainForm; }

    windowtesting::WorkFolder folder;
    windowtesting::ErrorBoxes boxes;
    std::unique_ptr<testsupport::NgircdServer> server;
    std::unique_ptr<app::Program> program;
};

bool Contains(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

TEST(WindowsOnServer, online_joins_the_command_channel_after_the_greeting_and_offline_quits) {
    WindowsOnServer rig(/*motd=*/true);
    ASSERT_TRUE(rig.server->Started()) << rig.server->Error();
    rig.MakeProfile("winbot");
    ASSERT_TRUE(rig.Main().OnlineButton()->isEnabled());
    auto watcher = rig.Watcher();

    rig.Main().OnlineButton()->click();
    ASSERT_TRUE(rig.Await(*watcher, [](const std::string& l) {
        return l.rfind(":winbot!", 0) == 0 && Contains(l, " JOIN ") && Contains(l, kChannel);
    })) << rig.server->Log();

    rig.Main().SendEdit()->setText(QStringLiteral("PRIVMSG #ops :typed by the operator"));
    QTest::keyClick(rig.Main().SendEdit(), Qt::Key_Return);
    EXPECT_TRUE(rig.Await(*watcher, [](const std::string& l) {
        return Contains(l, "PRIVMSG #ops :typed by the operator");
    }));
    EXPECT_EQ(rig.Main().SendEdit()->text(), QString());

    rig.Main().OfflineButton()->click();
    const auto quit = rig.Await(*watcher, [](const std::string& l) {
        return l.rfind(":winbot!", 0) == 0 && Contains(l, " QUIT ");
    });
    ASSERT_TRUE(quit.has_value());
    EXPECT_TRUE(Contains(*quit, "Client Quit")) << *quit;
    // The server closes the connection in answer; the operator sees that the reader ended.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return !rig.Main().IRCClient.IsConnected() &&
               windowtesting::MemoText(rig.Main().StatusMemo()).contains(QStringLiteral("\n*** "));
    }));
    EXPECT_TRUE(rig.Main().OnlineButton()->isEnabled());
    EXPECT_FALSE(rig.Main().OfflineButton()->isEnabled());
    EXPECT_TRUE(rig.boxes.texts.empty());
}

// ngircd without a MOTD file ends the greeting with 422, which joins the channel as 376 does.
TEST(WindowsOnServer, a_greeting_without_message_of_the_day_joins_once) {
    WindowsOnServer rig(/*motd=*/false);
    ASSERT_TRUE(rig.server->Started()) << rig.server->Error();
    rig.MakeProfile("quietbot");
    auto watcher = rig.Watcher();
    rig.Main().OnlineButton()->click();
    ASSERT_TRUE(rig.Await(*watcher, [](const std::string& l) {
        return l.rfind(":quietbot!", 0) == 0 && Contains(l, " JOIN ");
    }));
    // A MOTD asked for later ends with 422 again; the robot's message after it comes once the
    // server has answered, and no second JOIN comes before it.
    for (const char* typed : {"MOTD", "PRIVMSG watcher :greeted"}) {
        rig.Main().SendEdit()->setText(QString::fromLatin1(typed));
        QTest::keyClick(rig.Main().SendEdit(), Qt::Key_Return);
    }
    ASSERT_TRUE(rig.Await(*watcher, [](const std::string& l) { return Contains(l, ":greeted"); }));
    int joins = 0;
    for (const std::string& line : watcher->Received()) {
        if (line.rfind(":quietbot!", 0) == 0 && Contains(line, " JOIN "))
            ++joins;
    }
    EXPECT_EQ(joins, 1);
    EXPECT_NE(rig.Main().IRCClient.Channels.Find(kChannel), nullptr);
    EXPECT_TRUE(rig.boxes.texts.empty());
}

TEST(WindowsOnServer, closing_while_online_quits_and_waits_for_the_server) {
    WindowsOnServer rig(/*motd=*/true);
    ASSERT_TRUE(rig.server->Started()) << rig.server->Error();
    rig.MakeProfile("closebot");
    auto watcher = rig.Watcher();
    rig.Main().OnlineButton()->click();
    ASSERT_TRUE(rig.Await(*watcher, [](const std::string& l) {
        return l.rfind(":closebot!", 0) == 0 && Contains(l, " JOIN ");
    }));
    // A clock ten times slower than the real one: giving up on the server would take fifty
    // seconds, and a forced close would not report the end of the reader.
    rig.Main().SetTickSource([] { return platform::SystemTickCount() / 10; });
    rig.Main().close();
    EXPECT_TRUE(
        windowtesting::MemoText(rig.Main().StatusMemo()).contains(QStringLiteral("\n*** ")));
    EXPECT_FALSE(rig.Main().isVisible());
    EXPECT_FALSE(rig.Main().IRCClient.IsConnected());
    const auto quit = watcher->WaitForLine([](const std::string& l) {
        return l.rfind(":closebot!", 0) == 0 && Contains(l, " QUIT ");
    });
    ASSERT_TRUE(quit.has_value());
    EXPECT_TRUE(Contains(*quit, "Client Quit")) << *quit;
    EXPECT_TRUE(rig.program->State.Knowledge.Keywords(3).empty());
    EXPECT_TRUE(rig.boxes.texts.empty());
}

}  // namespace
