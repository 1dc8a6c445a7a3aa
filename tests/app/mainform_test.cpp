// The main window driven through its real controls: start-up, the enabling of the connection
// buttons, going online and offline against a loopback server, raw lines, the join at the end of
// the greeting, the About box and the close request.
#include "app/mainform.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "app/aboutform.h"
#include "app/program.h"
#include "profiles/profilefile.h"
#include "tests/app/windowtesting.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/processevents.h"

namespace {

using profiles::Setting;
using testsupport::ProcessEventsUntil;

// Builds the whole program inside a temporary work folder and drives it through its own widgets,
// with a loopback server in place of a real IRC network. A test usually calls Start, writes
// settings straight into a profile file, loads that profile through the dialog and then presses
// Online. Results are read from three places: the window's widgets, the client object and the
// lines the server received. Message boxes are collected as texts in boxes, so a test can require
// that none, or exactly one, was raised. Server traffic reaches the window through the Qt event
// loop, so waiting for a reaction means pumping events, while waiting for a line at the server
// does not.
class MainFormTest : public testing::Test {
  protected:
    // Starts the program in the work folder, with or without knowledge files.
    void Start(bool knowledge = true) {
        // The files have to exist before Program is built, because its construction is what reads
        // them. Writing them afterwards would leave the tables empty and a "File not found" box
        // behind.
        if (knowledge) {
            folder.WriteKnowledgeFiles();
        }
        program = std::make_unique<app::Program>();
        program->MainForm.show();
    }
    app::TMainForm& Main() { return program->MainForm; }
    irc::TIdIRC& Client() { return program->MainForm.IRCClient; }

    // Loads a profile through the profile dialog, as the operator does.
    void LoadProfile(const std::string& name) {
        // An ASSERT in a helper leaves only the helper, so a profile that fails to load marks the
        // test as failed, but the calling test still runs on.
        program->ProfileForm.show();
        program->ProfileForm.ProfileEdit()->setText(QString::fromStdString(name));
        program->ProfileForm.LoadButton()->click();
        ASSERT_FALSE(program->ProfileForm.isVisible());
    }
    void CloseProfileDialog() {
        // Leaves the dialog through Cancel, which makes the main window work out its buttons again
        // without a profile being chosen.
        program->ProfileForm.show();
        program->ProfileForm.CancelButton()->click();
    }
    void WriteSetting(const std::string& name, Setting setting, const std::string& value) {
        // Writes to the profile file directly, past the dialog, so the running program learns of
        // the value only when it next reads the file. Creating the folder again when it already
        // exists is harmless, so settings can be written in any order.
        std::filesystem::create_directories(folder / "PROFILES");
        profiles::Profile(folder.Path(), name).Write(setting, value);
    }
    // A profile that connects to the loopback server.
    void LoopbackProfile(const std::string& name) {
        WriteSetting(name, Setting::NickName, "bot7");
        WriteSetting(name, Setting::Server, "127.0.0.1");
        // The port is asked of the running server rather than fixed, so the profile has to be
        // written while that server exists.
        WriteSetting(name, Setting::Port, std::to_string(server.Port()));
    }
    bool MemoHasLineStartingWith(const QString& start) {
        // The memo is one text with newline separators. An empty memo splits into a single empty
        // line, which matches no non-empty start.
        const QStringList lines =
            windowtesting::MemoText(Main().StatusMemo()).split(QLatin1Char('\n'));
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.startsWith(start); });
    }
    int ServerLinesEqualTo(const std::string& text) {
        // The list is held in a local so that begin and end belong to the same container. Whole
        // lines are compared, so a longer line that merely contains the text does not count.
        const auto lines = server.Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }

    windowtesting::WorkFolder folder;
    windowtesting::ErrorBoxes boxes;
    windowtesting::DialogBoxes dialogBoxes;
    testsupport::LoopbackServer server;
    // Declared last and therefore destroyed first: the window and its client go away while the
    // server, the box collectors and the work folder still exist.
    std::unique_ptr<app::Program> program;
};

TEST_F(MainFormTest, start_without_keyword_file_shows_one_box_and_the_window_with_empty_tables) {
    Start(/*knowledge=*/false);
    // Comparing the whole vector also proves that the first missing file ends the reading: a box
    // for a second file would make the lists differ. The path joins without a separator because
    // folder.Path() already ends in one.
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"File not found: " + folder.Path() + "KeyWords.PM2."});
    // The entire memo is compared, so this has to be its only line. Unlike the box, it ends
    // without a full stop.
    EXPECT_EQ(
        windowtesting::MemoText(Main().StatusMemo()).toStdString(),
        "*** Reading the knowledge file " + folder.Path() + "KeyWords.PM2 failed: File not found");
    EXPECT_EQ(Main().windowTitle().toStdString(),
              "Parlo-M4T II Version 0.41 (c) 2026 the Parlo-M4T developers");
    EXPECT_EQ(Main().StatusPanel()->text(), QStringLiteral("Profile: [none]"));
    EXPECT_EQ(program->State.BaseDir, folder.Path());
    EXPECT_EQ(program->State.CurrentProfile, "");
    // The knowledge tables are numbered from 1 to 100, not from 0. After a failed read the numbers
    // must still be valid to ask for and yield empty entries.
    for (int n = 1; n <= 100; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(program->State.Knowledge.Keywords(n).empty());
        EXPECT_TRUE(program->State.Knowledge.Answers(n).empty());
        EXPECT_EQ(program->State.Knowledge.Reaction(n), "");
    }
    EXPECT_TRUE(Main().isVisible());
}

TEST_F(MainFormTest, started_in_the_root_folder_the_base_folder_ends_in_two_separators) {
    // The separator is appended whatever the working directory ends in; the root has no
    // knowledge files, so the start reports the first one missing and goes on.
    std::filesystem::current_path("/");
    // Program takes the working directory while it is built, so the change to the root has to come
    // first. Start is not used, and the window stays hidden.
    program = std::make_unique<app::Program>();
    // The root is "/" and the separator is added regardless, which gives "//". The same doubled
    // prefix then appears in the path shown by the box.
    EXPECT_EQ(program->State.BaseDir, "//");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"File not found: //KeyWords.PM2."});
    EXPECT_EQ(Main().StatusPanel()->text(), QStringLiteral("Profile: [none]"));
    EXPECT_EQ(program->State.CurrentProfile, "");
}

TEST_F(MainFormTest, start_with_the_knowledge_files_shows_no_box_and_fills_the_tables) {
    Start();
    EXPECT_TRUE(boxes.texts.empty());
    // Entry 3 is one that WriteKnowledgeFiles fills. Checking keyword and answer under the same
    // number shows that the two tables stay aligned.
    EXPECT_EQ(program->State.Knowledge.Keywords(3), engine::TextList{"hello"});
    EXPECT_EQ(program->State.Knowledge.Answers(3), engine::TextList{"hi there"});
    EXPECT_EQ(Main().StatusPanel()->text(), QStringLiteral("Profile: [none]"));
}

TEST_F(MainFormTest, window_opens_at_its_first_size_which_is_its_smallest_with_the_named_controls) {
    Start();
    // The menu bar's height depends on style and font, so it is measured. Only the 254 below it is
    // fixed: a menu bar 22 high gives a window of 684 by 276.
    const int menuHeight = Main().menuBar()->height();
    const QSize first(684, menuHeight + 254);
    EXPECT_EQ(Main().size(), first);
    EXPECT_EQ(Main().minimumSize(), first);
    EXPECT_GT(Main().maximumSize().width(), 4000);  // resizable and maximisable
    EXPECT_FALSE(Main().windowFlags() & Qt::CustomizeWindowHint);
    // Qt raises a requested size to the minimum, so asking for 300 by 100 must leave the window as
    // it was.
    Main().resize(300, 100);
    EXPECT_EQ(Main().size(), first);
    // These are Qt object names, which findChild looks up through all levels of children. Renaming
    // a control in the window breaks the lookup at run time, not at compile time.
    const char* names[] = {"OnlineButton", "OfflineButton", "StatusMemo",        "SendEdit",
                           "SendLabel",    "StatusBar",     "ConversationsList", "ForgetButton",
                           "IgnoreButton", "OpenLogButton", "ConnectionPanel"};
    const QRect client = Main().rect();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto* widget = Main().findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr);
        // Inside the window and at least as large as its contents ask for.
        if (widget->isVisibleTo(&Main()) && widget->isVisible()) {
            // A widget's own position is relative to its parent, which may be a panel, so its
            // corner is mapped to the main window before the comparison. Hidden controls skip this
            // part and only have to exist.
            const QRect inWindow(widget->mapTo(&Main(), QPoint(0, 0)), widget->size());
            EXPECT_TRUE(client.contains(inWindow)) << inWindow.x() << "," << inWindow.y();
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width());
            EXPECT_GE(widget->height(), widget->minimumSizeHint().height());
        }
    }
    EXPECT_EQ(Main().OnlineButton()->y(), Main().OfflineButton()->y());
    EXPECT_LT(Main().OnlineButton()->x(), Main().OfflineButton()->x());
    EXPECT_TRUE(Main().StatusMemo()->isReadOnly());
    // The focus policy is a set of flags. Only reaching the memo with the Tab key is ruled out
    // here, not focus by mouse click.
    EXPECT_FALSE(Main().StatusMemo()->focusPolicy() & Qt::TabFocus);
    const QStringList menuItems = {"Program1", "Profil1", "Quit1", "Options1", "About1"};
    for (const QString& name : menuItems) {
        SCOPED_TRACE(name.toStdString());
        // Looked up as QObject because a QAction is not a widget, and a search for QWidget would
        // miss it.
        EXPECT_TRUE(Main().findChild<QObject*>(name) != nullptr);
    }
}

TEST_F(MainFormTest, buttons_and_options_follow_the_operator_not_the_connection) {
    Start();
    LoopbackProfile("bot");
    // One row is an action and the enabled state expected after it. The rows run in order on one
    // window and build on each other, so moving or removing one changes the starting point of
    // those that follow.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool online;
        bool offline;
        bool options;
    };
    // Online and Offline are not opposites: both are off before a profile is loaded, and both are
    // on after the dialog is closed during a connection. A connection dropped by the server
    // changes neither; only the operator's Offline press does.
    const Step steps[] = {
        {"at start", [] {}, false, false, false},
        {"profile dialog closed without a profile", [&] { CloseProfileDialog(); }, false, false,
         false},
        {"profile loaded", [&] { LoadProfile("bot"); }, true, false, true},
        {"Online pressed",
         [&] {
             Main().OnlineButton()->click();
             ASSERT_TRUE(server.WaitForClient(1));
         },
         false, true, true},
        {"profile dialog closed while online", [&] { CloseProfileDialog(); }, true, true, true},
        {"Offline pressed",
         [&] {
             Main().OfflineButton()->click();
             ASSERT_TRUE(server.WaitForLine([](auto& l) { return l == "QUIT :Client Quit"; }));
         },
         true, false, true},
        {"Online pressed again",
         [&] {
             Main().OnlineButton()->click();
             ASSERT_TRUE(server.WaitForClient(2));
         },
         false, true, true},
        {"server closed the connection",
         [&] {
             server.CloseClient();
             // The drop is noticed only when events are processed, so the test waits for the memo
             // line that reports it. Pressing Online cleared the memo before, so an older line
             // cannot satisfy the wait.
             ASSERT_TRUE(ProcessEventsUntil([&] { return MemoHasLineStartingWith("*** "); }));
         },
         false, true, true},
        {"Offline pressed while not connected", [&] { Main().OfflineButton()->click(); }, true,
         false, true},
        {"loaded profile deleted and dialog closed",
         [&] {
             program->ProfileForm.show();
             program->ProfileForm.ProfileEdit()->setText("bot");
             // The answer has to be in place before the click, since the question is asked and
             // answered while click() is still running.
             dialogBoxes.answers = {true};  // "Delete profile bot?"
             program->ProfileForm.DeleteButton()->click();
             // With its profile gone, closing the dialog takes Online and Options away again,
             // which brings the window back to its state at the start.
             program->ProfileForm.CancelButton()->click();
         },
         false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(Main().OnlineButton()->isEnabled(), step.online);
        EXPECT_EQ(Main().OfflineButton()->isEnabled(), step.offline);
        EXPECT_EQ(Main().Options1()->isEnabled(), step.options);
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFormTest, online_takes_every_connection_setting_from_the_profile) {
    Start();
    LoopbackProfile("bot");
    WriteSetting("bot", Setting::RealName, "Robo Real");
    WriteSetting("bot", Setting::Ident, "robo");
    LoadProfile("bot");
    // Leaves text in the memo so that the empty memo checked at the end proves that Online clears
    // it.
    Main().AppendMemoLine("line of the last connection");
    Main().OnlineButton()->click();
    // Three lines make up the login: CAP, NICK and USER. Waiting for all of them makes the indexes
    // 0 to 2 below valid.
    ASSERT_TRUE(server.WaitForLines(3));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(Client().IsConnected());
    EXPECT_EQ(Client().Nick(), "bot7");
    // The profile names no second nickname; it is formed from the first by adding an underscore.
    EXPECT_EQ(Client().AltNick(), "bot7_");
    EXPECT_EQ(Client().Host, "127.0.0.1");
    EXPECT_EQ(Client().Port, server.Port());
    EXPECT_EQ(Client().RealName(), "Robo Real");
    EXPECT_EQ(Client().Username(), "robo");
    const auto lines = server.Lines();
    EXPECT_EQ(lines[0], "CAP LS 302");
    EXPECT_EQ(lines[1], "NICK bot7");
    // rfind with position 0 tests for a prefix. The middle of the USER line is left open, and only
    // its start and the real name at its end are fixed.
    EXPECT_EQ(lines[2].rfind("USER robo ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].substr(lines[2].size() - 10), ":Robo Real");
    EXPECT_EQ(windowtesting::MemoText(Main().StatusMemo()), QString());
}

TEST_F(MainFormTest, online_takes_the_wire_encoding_from_the_profile) {
    struct Case {
        const char* name;
        const char* encoding;  // nullptr: not in the profile
        const char* realNameOnTheWire;
    };
    // The profile holds the name as Windows-1252 bytes in all three rows, and only the sending
    // differs. The byte E9 goes out as C3 A9 in UTF-8 and unchanged in Windows-1252; a missing
    // setting behaves like UTF-8.
    const Case cases[] = {
        {"missing: UTF-8", nullptr, ":R\xC3\xA9mi K\xC3\xB6ln"},
        {"UTF-8", "UTF-8", ":R\xC3\xA9mi K\xC3\xB6ln"},
        {"Windows-1252: the profile's bytes", "Windows-1252", ":R\xE9mi K\xF6ln"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index gives separate profiles e0, e1 and e2, so an encoding written for one
        // row cannot leak into the row where it must be missing.
        const std::string name = std::string("e") + std::to_string(&c - cases);
        LoopbackProfile(name);
        WriteSetting(name, Setting::RealName, "R\xE9mi K\xF6ln");
        if (c.encoding != nullptr) {
            WriteSetting(name, Setting::Encoding, c.encoding);
        }
        LoadProfile(name);
        Main().OnlineButton()->click();
        // The server counts clients over the whole test, so row 0 waits for client 1 and row 2 for
        // client 3. Its line list begins anew with a client, which keeps index 2 the USER line.
        ASSERT_TRUE(server.WaitForClient(static_cast<int>(&c - cases) + 1));
        ASSERT_TRUE(server.WaitForLines(3));
        const std::string user = server.Lines()[2];
        const std::string expected = c.realNameOnTheWire;
        // Compares only the end of the line. The min keeps the start offset from dropping below
        // zero if the line is shorter than expected.
        EXPECT_EQ(user.substr(user.size() - std::min(user.size(), expected.size())), expected);
        EXPECT_TRUE(boxes.texts.empty());
        Main().OfflineButton()->click();
    }
}

TEST_F(MainFormTest, online_with_an_invalid_port_stops_after_nick_and_host_are_taken) {
    struct Case {
        const char* name;
        const char* port;
        const char* box;
    };
    // The three rows fail for different reasons: no digits at all, a letter among digits, and a
    // number too large for a 32-bit integer. The box quotes the stored text as it stands, even
    // when it is empty.
    const Case cases[] = {
        {"empty", "",
         "IRC/Port: '' is not a valid integer value (accepted: a whole number from 1 to "
         "65535)."},
        {"letters", "66x7",
         "IRC/Port: '66x7' is not a valid integer value (accepted: a whole number from 1 to "
         "65535)."},
        {"beyond 32 bits", "99999999999",
         "IRC/Port: '99999999999' is not a valid integer value (accepted: a whole number from 1 "
         "to 65535)."},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes add up over the rows, so they are emptied before each one to keep the
        // comparison with a single text valid.
        boxes.texts.clear();
        const std::string name = std::string("p") + c.name;
        WriteSetting(name, Setting::NickName, c.name);
        // The host is made from the port text, for example "host-66x7", so that it differs between
        // rows. A host left over from the row before would be noticed.
        WriteSetting(name, Setting::Server, std::string("host-") + c.port);
        WriteSetting(name, Setting::Port, c.port);
        WriteSetting(name, Setting::RealName, "never taken");
        LoadProfile(name);
        Main().AppendMemoLine("old line");
        Main().OnlineButton()->click();
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box});
        EXPECT_EQ(Client().Nick(), c.name);
        EXPECT_EQ(Client().AltNick(), std::string(c.name) + "_");
        EXPECT_EQ(Client().Host, std::string("host-") + c.port);
        // Shows the order in which Online takes the settings: nickname and host come before the
        // port, the real name after it. A bad port therefore leaves the client with the new nick
        // and host but its former real name.
        EXPECT_NE(Client().RealName(), "never taken");
        EXPECT_FALSE(Client().IsConnected());
        // Nothing connects and nothing retries: the window is offline, ready for another try.
        EXPECT_TRUE(Main().OnlineButton()->isEnabled());
        EXPECT_FALSE(Main().OfflineButton()->isEnabled());
        EXPECT_EQ(Main().ConnectionPanel()->text(), QStringLiteral("Offline"));
        // The memo is cleared before the port is read, so "old line" is gone even though no
        // connection was tried.
        EXPECT_EQ(windowtesting::MemoText(Main().StatusMemo()), QString());
    }
    EXPECT_EQ(server.ClientCount(), 0);
}

TEST_F(MainFormTest, online_to_a_port_nobody_listens_on_shows_the_client_error) {
    Start();
    int freePort = 0;
    {
        // The inner block lets a server pick a port and then destroys it. The number is then known
        // to have been free, and a connection to it is refused.
        testsupport::LoopbackServer closed;
        freePort = closed.Port();
    }
    WriteSetting("gone", Setting::Server, "127.0.0.1");
    WriteSetting("gone", Setting::Port, std::to_string(freePort));
    LoadProfile("gone");
    Main().OnlineButton()->click();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Connection refused."});  // the socket's text
    EXPECT_EQ(windowtesting::MemoText(Main().StatusMemo()).toStdString(),
              "*** Connecting to 127.0.0.1 port " + std::to_string(freePort) +
                  " failed: Connection refused");
    EXPECT_FALSE(Client().IsConnected());
    EXPECT_TRUE(Main().OnlineButton()->isEnabled());
    EXPECT_FALSE(Main().OfflineButton()->isEnabled());
    EXPECT_EQ(Main().ConnectionPanel()->text(), QStringLiteral("Offline"));
    // A second try after the port is corrected goes through.
    boxes.texts.clear();
    // The profile is not loaded again. Online reads the settings from the file at each press, so
    // the corrected port takes effect at once.
    WriteSetting("gone", Setting::Port, std::to_string(server.Port()));
    Main().OnlineButton()->click();
    EXPECT_TRUE(server.WaitForClient(1));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(Main().OnlineButton()->isEnabled());
    EXPECT_TRUE(Main().OfflineButton()->isEnabled());
    Main().OfflineButton()->click();
}

TEST_F(MainFormTest, enter_in_the_send_edit_sends_the_line_only_when_connected) {
    Start();
    LoopbackProfile("bot");
    LoadProfile("bot");
    std::vector<std::string> sent;
    std::vector<std::string> errors;
    struct Case {
        const char* name;
        bool connected;
        QString typed;
        Qt::Key key;
        std::optional<std::string> expectedSent;  // Windows-1252, as the client was given it
        std::optional<std::string> expectedWire;  // UTF-8, as the server got it
        QString editAfter;
    };
    // Offline rows come first, because the loop connects at the first online row and stays
    // connected. Typed text passes through Windows-1252 and then UTF-8: the euro sign is 80 at the
    // client and E2 82 AC at the server, while a Cyrillic letter has no Windows-1252 code and
    // becomes a question mark.
    const Case cases[] = {
        {"text and Enter while offline", false, "PRIVMSG #c :hi", Qt::Key_Return, std::nullopt,
         std::nullopt, ""},
        {"empty edit and Enter while offline", false, "", Qt::Key_Return, std::nullopt,
         std::nullopt, ""},
        {"empty edit and Enter while online", true, "", Qt::Key_Return, std::nullopt, std::nullopt,
         ""},
        {"text and Enter while online", true, "PRIVMSG #c :hi  there ", Qt::Key_Return,
         "PRIVMSG #c :hi  there ", "PRIVMSG #c :hi  there ", ""},
        {"text and keypad Enter while online", true, "PING :x", Qt::Key_Enter, "PING :x", "PING :x",
         ""},
        {"letters of Windows-1252 while online", true,
         QString::fromUtf8("PRIVMSG #c :caf\u00e9 \u20ac"), Qt::Key_Return,
         "PRIVMSG #c :caf\xE9 \x80", "PRIVMSG #c :caf\xC3\xA9 \xE2\x82\xAC", ""},
        {"a letter outside Windows-1252 while online", true,
         QString::fromUtf8("PRIVMSG #c :\u0416"), Qt::Key_Return, "PRIVMSG #c :?", "PRIVMSG #c :?",
         ""},
        {"another key while online", true, "PRIVMSG #c :hi", Qt::Key_Tab, std::nullopt,
         std::nullopt, "PRIVMSG #c :hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.connected && !Client().IsConnected()) {
            Main().OnlineButton()->click();
            ASSERT_TRUE(server.WaitForLines(2));
        }
        ASSERT_EQ(Client().IsConnected(), c.connected);
        // Set after the login, so the recorder holds only what the send box causes. Assigning the
        // events replaces whatever handlers they had.
        Client().Events.OnSend = [&](irc::TIdIRC&, const std::string& line) {
            sent.push_back(line);
        };
        Client().Events.OnError = [&](irc::TIdIRC&, irc::TIdIRCUser*, const std::string&,
                                      const std::string& text) { errors.push_back(text); };
        sent.clear();
        errors.clear();
        Main().SendEdit()->setText(c.typed);
        // The key goes straight to the edit. Qt has separate codes for the main Enter key and the
        // keypad one, and both have to send.
        QTest::keyClick(Main().SendEdit(), c.key);
        if (c.expectedSent) {
            EXPECT_EQ(sent, std::vector<std::string>{*c.expectedSent});
            EXPECT_TRUE(server.WaitForLine([&](auto& l) { return l == *c.expectedWire; }));
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_TRUE(errors.empty());
        // Enter empties the edit even while offline, when the text is dropped rather than kept for
        // later. Tab leaves it alone.
        EXPECT_EQ(Main().SendEdit()->text(), c.editAfter);
    }
}

TEST_F(MainFormTest, end_of_greeting_joins_the_command_channel_and_nothing_else_does) {
    struct Case {
        const char* name;
        const char* commandChannel;  // nullptr: not in the profile
        const char* numeric;
        std::optional<std::string> join;
    };
    // Both 376 and 422 end the greeting, since a server without a message of the day sends the
    // latter. 375 only opens the message, so a join there would come too early.
    const Case cases[] = {
        {"376 with the default channel", nullptr, ":irc.test 376 bot7 :End of MOTD",
         "JOIN #Parlo-M4T"},
        {"376 with the profile's channel", "#robots", ":irc.test 376 bot7 :End of MOTD",
         "JOIN #robots"},
        {"422 without a message of the day", "#robots", ":irc.test 422 bot7 :MOTD missing",
         "JOIN #robots"},
        {"375 start of the message of the day", "#robots", ":irc.test 375 bot7 :- motd -",
         std::nullopt},
    };
    Start();
    // Serves two purposes: before the increment it names the profile, g0 for the first row, and
    // after it, it is the client number to wait for.
    int clients = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("g") + std::to_string(clients);
        LoopbackProfile(name);
        if (c.commandChannel != nullptr) {
            WriteSetting(name, Setting::CommandChannel, c.commandChannel);
        }
        LoadProfile(name);
        Main().OnlineButton()->click();
        ASSERT_TRUE(server.WaitForClient(++clients));
        ASSERT_TRUE(server.WaitForLines(2));
        server.SendLine(":irc.test 001 bot7 :Welcome");
        server.SendLine(c.numeric);
        // The client handles lines in the order they arrive, so its answer to this PING marks the
        // point where the numeric has been dealt with.
        server.SendLine("PING :marker");
        // The PONG is sent after the numeric was handled.
        ASSERT_TRUE(ProcessEventsUntil([&] { return ServerLinesEqualTo("PONG :marker") == 1; }));
        // The PONG goes ahead of the send queue, where the JOIN may still wait for the pace:
        // only the JOIN's own arrival shows it was sent.
        if (c.join) {
            // The result is ignored on purpose: if the join does not come, the wait runs out and
            // the counts below report it.
            ProcessEventsUntil([&] { return ServerLinesEqualTo(*c.join) >= 1; });
        }
        const auto lines = server.Lines();
        // Counts joins to any channel, so a join to the default channel in addition to the
        // profile's one would also fail.
        const auto joins = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("JOIN", 0) == 0;
        });
        if (c.join) {
            EXPECT_EQ(joins, 1);
            EXPECT_EQ(ServerLinesEqualTo(*c.join), 1);
        } else {
            EXPECT_EQ(joins, 0);
        }
        Main().OfflineButton()->click();
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFormTest, about_box_shows_the_version_from_the_first_opening) {
    Start();
    // Before the first opening the label still holds its placeholder; the version is filled in
    // when the box is opened.
    EXPECT_EQ(program->AboutForm.VersionLabel()->text(), QStringLiteral("[Version]"));
    EXPECT_EQ(program->AboutForm.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(program->AboutForm.size(), QSize(353, 131));
    QString shown;
    bool wasModal = false;
    // trigger() does not return while the modal box is open. The check is therefore queued
    // beforehand and runs inside the box's own event loop, where its click on the button closes
    // the box and lets trigger() come back.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_EQ(modal, &program->AboutForm);
        wasModal = true;
        shown = program->AboutForm.VersionLabel()->text();
        program->AboutForm.Button1()->click();
    });
    Main().About1()->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shown, QStringLiteral("Version 0.41"));
    EXPECT_FALSE(program->AboutForm.isVisible());
}

TEST_F(MainFormTest, close_request_quits_the_server_then_releases_the_knowledge) {
    struct Case {
        const char* name;
        bool online;
        bool serverClosesOnQuit;
        bool throughMenu;
        bool fastClock;
        // A lower limit, because the quit is repeated when the server does not react: a silent
        // server must see it at least twice before the window gives up.
        int minimumQuits;
    };
    const Case cases[] = {
        {"offline closes at once", false, false, false, true, 0},
        {"online, the server answers the quit", true, true, true, false, 1},
        {"online, the server never closes", true, false, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing empties the knowledge tables, so every row needs a newly built program. The
        // row's own server also starts with no clients and no lines.
        program.reset();
        testsupport::LoopbackServer ircServer;
        Start();
        WriteSetting("bot", Setting::Server, "127.0.0.1");
        WriteSetting("bot", Setting::Port, std::to_string(ircServer.Port()));
        LoadProfile("bot");
        // A clock that runs fast, so that giving up on a silent server takes no real time.
        std::uint32_t now = 0;
        if (c.fastClock) {
            // Each reading moves the clock on by 250, so four readings already amount to 1000 and
            // a waiting period passes in a few loops. The row with an answering server keeps the
            // real clock, because its reply takes real time.
            Main().SetTickSource([&now] { return now += 250; });
        }
        std::thread answering;
        if (c.online) {
            Main().OnlineButton()->click();
            ASSERT_TRUE(ircServer.WaitForLines(2));
            if (c.serverClosesOnQuit) {
                // The reply has to come from another thread, since the main thread is busy inside
                // the close request until the quit is settled. It must be started before the
                // close.
                answering = std::thread([&ircServer] {
                    if (ircServer.WaitForLine([](auto& l) { return l == "QUIT :Client Quit"; })) {
                        ircServer.CloseClient();
                    }
                });
            }
        }
        // Confirms that the tables were filled, without which finding them empty after the close
        // would prove nothing.
        ASSERT_FALSE(program->State.Knowledge.Keywords(3).empty());
        if (c.throughMenu) {
            Main().Quit1()->trigger();
        } else {
            Main().close();
        }
        // Rows without an answering server leave the thread object empty, and joining that would
        // throw. A started one has to be joined, because destroying a joinable thread ends the
        // process.
        if (answering.joinable()) {
            answering.join();
        }
        EXPECT_FALSE(Main().isVisible());
        EXPECT_FALSE(Client().IsConnected());
        EXPECT_TRUE(program->State.Knowledge.Keywords(3).empty());
        EXPECT_TRUE(program->State.Knowledge.Answers(3).empty());
        if (c.online) {
            EXPECT_TRUE(ircServer.WaitForClientClosed());
            const auto lines = ircServer.Lines();
            EXPECT_GE(std::count(lines.begin(), lines.end(), "QUIT :Client Quit"), c.minimumQuits);
        }
        EXPECT_TRUE(boxes.texts.empty());
    }
}

// A slow pace with many lines waiting: the status bar tells how many, and leaving the server
// sends the quit ahead of them and says how many were never sent.
TEST_F(MainFormTest, leaving_with_a_full_queue_quits_at_once_and_counts_the_lines_not_sent) {
    struct Case {
        const char* name;
        bool closeWindow;  // else the Offline button
    };
    const Case cases[] = {{"Offline", false}, {"closing the window", true}};
    int clients = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.reset();
        Start();
        LoopbackProfile("bot");
        // A burst of 1 lets the first line go at once, and the long interval keeps the next one
        // from falling due during the test. Whatever is typed after it stays in the queue.
        WriteSetting("bot", Setting::SendBurst, "1");
        WriteSetting("bot", Setting::SendInterval, "60000");
        LoadProfile("bot");
        Main().OnlineButton()->click();
        ASSERT_TRUE(server.WaitForClient(++clients));
        ASSERT_TRUE(server.WaitForLines(2));
        server.SendLine(":irc.test 001 bot7 :Welcome");
        // The state changes only once the welcome line has been read from the socket, which needs
        // the event loop to run.
        ASSERT_TRUE(ProcessEventsUntil([&] { return Client().State() == irc::stOnline; }));
        // The status line shows the queue while the robot is connected, within its second.
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return Main().SendQueuePanel()->isVisibleTo(&Main()); }));

        struct Step {
            int typed;  // lines typed into the send box by then
            QString shown;
        };
        // The first number is a running total, not the lines added by the step. With one line sent
        // at once, 21 typed leave 20 waiting and 26 leave 25.
        const Step steps[] = {
            {1, "0 lines waiting to be sent"},  // sent at once
            {21, "20 lines waiting to be sent"},
            {26, "25 lines waiting to be sent"},
        };
        int typed = 0;
        for (const Step& step : steps) {
            while (typed < step.typed) {
                Main().SendEdit()->setText(QStringLiteral("PRIVMSG #c :line %1").arg(++typed));
                QTest::keyClick(Main().SendEdit(), Qt::Key_Return);
            }
            EXPECT_TRUE(Main().SendQueuePanel()->isVisibleTo(&Main())) << step.typed;
            EXPECT_EQ(Main().SendQueuePanel()->text(), step.shown);
        }

        // Closes the connection from a second thread once the quit arrives, while the main thread
        // is still inside the click or the close.
        std::thread answering([this] {
            if (server.WaitForLine([](auto& l) { return l == "QUIT :Client Quit"; })) {
                server.CloseClient();
            }
        });
        if (c.closeWindow) {
            Main().close();
        } else {
            Main().OfflineButton()->click();
        }
        // Joined before the lines are read, so that the quit has arrived by then.
        answering.join();
        const auto lines = server.Lines();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[3], "PRIVMSG #c :line 1");  // after CAP LS, NICK and USER
        // The quit follows directly after the single line that was sent, ahead of the 25 typed
        // before it.
        EXPECT_EQ(lines[4], "QUIT :Client Quit");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("PRIVMSG", 0) == 0; }),
                  1);
        // The waiting lines are thrown away, not kept for the next connection.
        EXPECT_EQ(Client().LinesWaiting(), 0u);
        EXPECT_TRUE(MemoHasLineStartingWith(QStringLiteral("*** 25 queued lines not sent")));
        // The panel is hidden by a later update, hence the wait. isVisibleTo asks about the panel
        // relative to the window, so the answer still means something after the window itself was
        // closed.
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return !Main().SendQueuePanel()->isVisibleTo(&Main()); }));
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST_F(MainFormTest, a_bad_stored_pace_uses_the_default_and_says_so_once) {
    Start();
    LoopbackProfile("bot");
    // Only the interval is bad. The burst is not stored at all and takes its default, which the
    // three lines below depend on.
    WriteSetting("bot", Setting::SendInterval, "fast");
    LoadProfile("bot");
    Main().OnlineButton()->click();
    ASSERT_TRUE(server.WaitForLines(2));
    server.SendLine(":irc.test 001 bot7 :Welcome");
    ASSERT_TRUE(ProcessEventsUntil([&] { return Client().State() == irc::stOnline; }));
    // Several lines are sent so that a complaint repeated for each sending would show up as a
    // count above 1.
    for (int n = 1; n <= 3; ++n) {
        Main().SendEdit()->setText(QStringLiteral("PRIVMSG #c :line %1").arg(n));
        QTest::keyClick(Main().SendEdit(), Qt::Key_Return);
    }
    // The default burst lets all three go at once.
    EXPECT_TRUE(server.WaitForLine([](auto& l) { return l == "PRIVMSG #c :line 3"; }));
    const QStringList memo = windowtesting::MemoText(Main().StatusMemo()).split(QLatin1Char('\n'));
    EXPECT_EQ(memo.count(QStringLiteral(
                  "*** IRC/SendInterval: 'fast' is not a whole number of 0 or more; 1000 is used")),
              1);
    Main().OfflineButton()->click();
}

// The client tells its owner when an error ended its own handling of a line (a failed automatic
// answer, say); the operator sees it as one memo line, never as a box.
TEST_F(MainFormTest, an_error_in_the_clients_handling_of_a_line_becomes_one_memo_line) {
    Start();
    // Calling an empty std::function throws, so the test stops here if the window has not attached
    // its handler.
    ASSERT_TRUE(Client().Events.OnLineError);
    // Calls the handler directly, so no real socket failure has to be staged. The text is passed
    // bare; the leading asterisks found in the memo are added by the window.
    Client().Events.OnLineError(Client(), "Broken pipe");
    EXPECT_TRUE(MemoHasLineStartingWith("*** Broken pipe"));
    EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace
