// The main window's conversations against a loopback server, driven through the real controls:
// the list of users, the exchange of the selected one with the trace of each answer, the actions
// on that user, the status line; and the window's placement kept in the program's settings file.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "app/conversationsview.h"
#include "app/mainform.h"
#include "app/program.h"
#include "app/userfiles.h"
#include "platform/localtime.h"
#include "profiles/profilefile.h"
#include "tests/app/windowtesting.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/processevents.h"

namespace {

using profiles::Setting;
using testsupport::ProcessEventsUntil;

// Stands in for the desktop's program for files.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // Filled in the order of the calls, for the test to read afterwards.
    QList<QUrl> urls;
  public slots:
    // QDesktopServices calls this by its name, given as a string, so it must remain a slot taking
    // one QUrl. The class needs the moc output included at the end for that.
    void Open(const QUrl& url) { urls.append(url); }
};

// Each test runs the whole program against a server on the loopback address. Settings are written
// first, Start loads the profile and shows the window, GoOnline logs in, and UserWrites then plays
// the other users. Results are read from three places: the window's controls, the files in the
// work folder and the lines the server received.
class MainFormConversationsTest : public testing::Test {
  protected:
    // "hello" is topic 3; "hello*there" is topic 4 and shadows it.
    void SetUp() override {
        // A message goes from keyword number to reaction to answer list: "hello there" matches 4,
        // reaction 4 names list 4, and the answer is "hello you". Plain "hello" takes the same
        // path through 3 to "hi there".
        folder.WriteFile("KeyWords.PM2", "3 = hello\r\n4 = hello*there\r\n");
        folder.WriteFile("Answers.PM2",
                         "1 = what?\r\n2 = again?\r\n3 = hi there\r\n4 = hello you\r\n");
        folder.WriteFile("Reactions.PM2", "3 = 3\r\n4 = 4\r\n");
        std::filesystem::create_directories(folder / "PROFILES");
        Write(Setting::NickName, "bot7");
        Write(Setting::Server, "127.0.0.1");
        // The server's port is known only at run time, so it is put into the profile for each
        // test.
        Write(Setting::Port, std::to_string(server.Port()));
    }
    // The tests call this before Start, because LoadProfile there is what takes the settings into
    // the program.
    void Write(Setting setting, const std::string& value) {
        profiles::Profile(folder.Path(), "bot").Write(setting, value);
    }
    void Start() {
        program = std::make_unique<app::Program>();
        program->LoadProfile("bot");
        Main().show();
    }
    // The welcome is held back until the client's two opening lines have arrived, as a real server
    // would do. A failed ASSERT leaves only this helper; the test itself goes on.
    void GoOnline() {
        Main().OnlineButton()->click();
        ASSERT_TRUE(server.WaitForLines(2));
        server.SendLine(":irc.test 001 bot7 :Welcome");
    }
    // This and the accessors below need a Program, so they may be used only after Start, and
    // references taken from them end with program.reset().
    app::TMainForm& Main() { return program->MainForm; }
    app::TConversationsPanel& Panel() { return *Main().Conversations(); }
    QAbstractItemModel& ListModel() { return *Panel().List()->model(); }
    QString Cell(int row, int column) {
        return ListModel().data(ListModel().index(row, column)).toString();
    }

    // A private message to the robot, and the wait until the window has it.
    void UserWrites(const std::string& nick, const std::string& text) {
        // Taken before sending, so that the wait is for an increase; a fixed number would not do
        // for a user who writes repeatedly.
        const std::size_t before = Received(nick);
        server.SendLine(":" + nick + "!u@host PRIVMSG bot7 :" + text);
        ASSERT_TRUE(ProcessEventsUntil([&] { return Received(nick) > before; })) << nick;
        // The count above comes from the core, which is ahead of the table. Without this second
        // wait a test could read cells from before the message.
        ASSERT_TRUE(ListShown());
    }
    // The list's next refresh has come: it shows what the core has.
    bool ListShown() {
        return ProcessEventsUntil([&] { return !Panel().Model()->Pending(); });
    }
    // For lines that end in a time or another part the test cannot know beforehand.
    bool MemoHasStart(const QString& start) {
        const QStringList lines =
            windowtesting::MemoText(Main().StatusMemo()).split(QLatin1Char('\n'));
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.startsWith(start); });
    }
    std::size_t Received(const std::string& nick) {
        const std::ptrdiff_t row = Main().Core().Conversations().RowOf(nick);
        // A negative row means a user not heard from yet. It counts as 0, so a first message also
        // shows as an increase, and the sign is checked before the cast to an unsigned index.
        return row < 0 ? 0
                       : Main().Core().Conversations().At(static_cast<std::size_t>(row)).received;
    }
    int AnswersTo(const std::string& nick) {
        const auto lines = server.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            // Finding the prefix at position 0 means the line starts with it. The blank and colon
            // after the nick keep "ann" from also counting answers to a longer nick such as
            // "anna".
            return line.rfind("PRIVMSG " + nick + " :", 0) == 0;
        }));
    }
    // The whole line must be equal, unlike in MemoHasStart.
    bool MemoHas(const QString& line) {
        return windowtesting::MemoText(Main().StatusMemo()).split(QLatin1Char('\n')).contains(line);
    }

    windowtesting::WorkFolder folder;
    windowtesting::ErrorBoxes boxes;
    windowtesting::DialogBoxes dialogBoxes;
    testsupport::LoopbackServer server;
    // Last member, so it is destroyed first: the window goes while its server, folder and box
    // recorders are still there.
    std::unique_ptr<app::Program> program;
};

TEST_F(MainFormConversationsTest, three_users_give_three_rows_newest_on_top_and_their_exchange) {
    Write(Setting::CharTime, "100000");  // the answers wait for the whole test
    Start();
    GoOnline();
    UserWrites("bob", "hello");
    UserWrites("ann", "hello there");
    UserWrites("carol", "how are you");
    UserWrites("ann", "hello");

    // Fatal on purpose, since the rows are read by number below.
    ASSERT_EQ(ListModel().rowCount(), 3);
    struct Row {
        const char* nick;
        const char* received;
        const char* waiting;
    };
    // A new user comes in on top; ann's second message leaves her row where it was.
    const Row rows[] = {{"carol", "1", "1"}, {"ann", "2", "2"}, {"bob", "1", "1"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(rows[row].nick);
        EXPECT_EQ(Cell(row, app::ConversationTableModel::Nick), rows[row].nick);
        EXPECT_EQ(Cell(row, app::ConversationTableModel::Received), rows[row].received);
        // No answer can go out during this test, so waiting equals received: ann's two messages
        // have two answers queued side by side.
        EXPECT_EQ(Cell(row, app::ConversationTableModel::Waiting), rows[row].waiting);
        EXPECT_FALSE(Cell(row, app::ConversationTableModel::LastMessage).isEmpty());
        EXPECT_EQ(Cell(row, app::ConversationTableModel::Ignored), "");
    }

    // Without a mouse: Alt+C to the list, the arrow keys to ann's row.
    QApplication::setActiveWindow(&Main());
    // Shortcuts work only in the active window, which is why the line above activates it first.
    QTest::keyClick(&Main(), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(Panel().List()->hasFocus());
    // End and then Home bring the current row to the top wherever it was before; one step down
    // from there is row 1, ann.
    QTest::keyClick(Panel().List(), Qt::Key_End);
    QTest::keyClick(Panel().List(), Qt::Key_Home);
    QTest::keyClick(Panel().List(), Qt::Key_Down);
    ASSERT_EQ(Panel().SelectedNick(), "ann");
    // Choosing a user also brings the exchange to the front of the tabs.
    EXPECT_EQ(Main().Tabs()->currentWidget(), Panel().ExchangeView());

    const QStringList lines = Panel().ExchangeView()->toPlainText().split(QLatin1Char('\n'));
    // Searches for a part of a line, because the lines carry times that differ from run to run.
    const auto has = [&](const QString& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.contains(text); });
    };
    EXPECT_TRUE(has("] <ann> hello there")) << lines.join('\n').toStdString();
    EXPECT_TRUE(has("] answer, topic 4, waiting until "));
    EXPECT_TRUE(has(": hello you"));
    // "hello there" fits both patterns. The trace names the one that was taken and the one it
    // shadowed.
    EXPECT_TRUE(has("    # candidates: 4 (hello*there); shadowed: hello"));
    EXPECT_TRUE(has("] answer, topic 3, waiting until "));
    // The exchange holds the selected user's messages only; bob wrote too but must not appear.
    EXPECT_FALSE(has("<bob>"));

    // A new message leaves its writer where they are, and the selection stays with ann.
    UserWrites("bob", "hello there");
    EXPECT_EQ(Cell(2, app::ConversationTableModel::Nick), "bob");
    EXPECT_EQ(Cell(2, app::ConversationTableModel::Received), "2");
    EXPECT_EQ(Panel().SelectedNick(), "ann");

    // Online again starts an empty list.
    Main().OfflineButton()->click();
    // The connection is closed only after the QUIT has arrived, and going online again waits until
    // the client has noticed the closing.
    ASSERT_TRUE(server.WaitForLine([](auto& l) { return l == "QUIT :Client Quit"; }));
    server.CloseClient();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Main().IRCClient.IsConnected(); }));
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Cell(2, app::ConversationTableModel::Waiting), "0");  // the answers were dropped
    Main().OnlineButton()->click();
    // Checked straight after the click, without waiting for the server: the old list is cleared
    // when connecting begins.
    EXPECT_EQ(ListModel().rowCount(), 0);
    EXPECT_TRUE(Panel().ExchangeView()->toPlainText().isEmpty());
}

TEST_F(MainFormConversationsTest, forget_topics_clears_the_memory_file_only_after_yes) {
    // Without a typing delay the answers go out while the test waits for them.
    Write(Setting::CharTime, "0");
    Start();
    GoOnline();
    UserWrites("ann", "hello there");
    // The file is read only after the answer has reached the server, so that it already records
    // the topic as used.
    ASSERT_TRUE(ProcessEventsUntil([&] { return AnswersTo("ann") == 1; }));
    const std::string memory = app::UserMemoryPath(folder.Path(), "ann");
    const std::string used = testsupport::ReadBytes(memory);
    // Each topic takes three bytes, a digit and a line end, so twelve bytes are topics 1 to 4 and
    // only the fourth is set.
    ASSERT_EQ(used.substr(0, 12), "0\r\n0\r\n0\r\n1\r\n");  // topic 4 is used
    ASSERT_TRUE(Panel().SelectNick("ann"));

    // The reply is queued before the click, because the question is asked while the click is being
    // handled.
    dialogBoxes.answers = {false};
    Panel().ForgetButton()->click();
    ASSERT_EQ(dialogBoxes.shown.size(), 1u);
    EXPECT_NE(dialogBoxes.shown[0].text.find("ann"), std::string::npos);
    // After a no the file is the same byte for byte and the memo stays silent.
    EXPECT_EQ(testsupport::ReadBytes(memory), used);
    EXPECT_FALSE(MemoHas("*** Forgot the topics and facts of ann"));

    dialogBoxes.answers = {true};
    QApplication::setActiveWindow(&Main());
    QTest::keyClick(&Main(), Qt::Key_F, Qt::AltModifier);  // the button's mnemonic
    // A mnemonic presses the button visibly: the click comes a moment later.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialogBoxes.shown.size() == 2u; }));
    // Forgetting leaves a file with every flag cleared; it does not delete it.
    EXPECT_EQ(testsupport::ReadBytes(memory), app::MemoryFileBytes(engine::UsedFlags{}));
    EXPECT_TRUE(MemoHas("*** Forgot the topics and facts of ann"));

    // The topic is new again: the same message gets the first answer, not the repeat.
    UserWrites("ann", "hello there");
    ASSERT_TRUE(ProcessEventsUntil([&] { return AnswersTo("ann") == 2; }));
    // Had topic 4 still been marked as used, a different answer would have come.
    EXPECT_EQ(server.Lines().back(), "PRIVMSG ann :hello you");
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFormConversationsTest, ignore_stops_answers_to_that_user_until_stopped) {
    Write(Setting::CharTime, "0");
    Start();
    GoOnline();
    UserWrites("ann", "hello");
    ASSERT_TRUE(ProcessEventsUntil([&] { return AnswersTo("ann") == 1; }));
    ASSERT_TRUE(Panel().SelectNick("ann"));

    Panel().IgnoreButton()->click();
    // The button's hour is 60 * 60 * 1000 = 3,600,000 ms. The expected end is formatted from the
    // local clock just after the click.
    const QString until = QString::fromStdString(platform::LocalShortTimeIn(60 * 60 * 1000));
    EXPECT_TRUE(MemoHas("*** Ignoring ann for 1 hour, until " + until));
    EXPECT_EQ(Cell(0, app::ConversationTableModel::Ignored), "operator until " + until);
    // One button serves both ways: its text shows what the next click will do.
    EXPECT_EQ(Panel().IgnoreButton()->text(), "&Stop ignoring");
    // Kept beside the profile, for a restart.
    EXPECT_NE(testsupport::ReadBytes(folder / "PROFILES/bot.ignored").find(" ann\r\n"),
              std::string::npos);

    UserWrites("ann", "hello there");
    UserWrites("bob", "hello");  // answered: by then ann's message has long been handled
    ASSERT_TRUE(ProcessEventsUntil([&] { return AnswersTo("bob") == 1; }));
    // Still the one answer from before the ignoring.
    EXPECT_EQ(AnswersTo("ann"), 1);
    ASSERT_TRUE(Panel().SelectNick("ann"));
    // An ignored message is still recorded and shown, marked as unanswered, so the operator can
    // see what was passed over.
    EXPECT_TRUE(Panel().ExchangeView()->toPlainText().contains(
        "<ann> hello there  (ignored: not answered)"));

    Panel().IgnoreButton()->click();
    EXPECT_TRUE(MemoHas("*** Listening to ann again"));
    EXPECT_EQ(Panel().IgnoreButton()->text(), "&Ignore for 1 hour");
    // Stopping early also takes the entry out of the kept file, which remains but is empty;
    // otherwise a restart would bring the ignoring back.
    EXPECT_EQ(testsupport::ReadBytes(folder / "PROFILES/bot.ignored"), "");
    UserWrites("ann", "hello there");
    ASSERT_TRUE(ProcessEventsUntil([&] { return AnswersTo("ann") == 2; }));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFormConversationsTest, open_log_hands_the_users_log_to_the_desktop) {
    Write(Setting::CharTime, "0");
    Start();
    GoOnline();
    UserWrites("ann", "hello");
    ASSERT_TRUE(Panel().SelectNick("ann"));
    // Not a real program: the desktop's handler for files is taken over while the test runs.
    OpenedUrls opened;
    // The handler applies to the whole process and points to a local object, so it must be unset
    // before that object goes. No fatal check stands between the two calls that could skip the
    // unsetting.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    Panel().OpenLogButton()->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const std::string log = app::UserLogPath(folder.Path(), "ann");
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), log);
    EXPECT_TRUE(MemoHas(QString::fromStdString("*** Opened the log of ann: " + log)));
}

TEST_F(MainFormConversationsTest, open_log_without_a_program_for_files_shows_the_path_to_copy) {
    Write(Setting::CharTime, "0");
    Start();
    GoOnline();
    UserWrites("ann", "hello");
    ASSERT_TRUE(Panel().SelectNick("ann"));
    QStringList asked;
    // Returning false reports that nothing could be opened. The function keeps a reference to the
    // local list, so it may be called only while this test runs.
    Panel().SetFileOpener([&](const QString& path) {
        asked << path;
        return false;  // as on a machine without a desktop's launcher
    });
    Panel().OpenLogButton()->click();
    const std::string log = app::UserLogPath(folder.Path(), "ann");
    EXPECT_EQ(asked, QStringList{QString::fromStdString(log)});
    EXPECT_TRUE(MemoHas(QString::fromStdString(
        "*** No program could be found to open the log of ann; its path to copy: " + log)));
    // The failure is told in the memo, where the path can be copied, and not in an error box.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFormConversationsTest, an_ignored_user_stays_ignored_after_a_restart) {
    Write(Setting::CharTime, "0");
    Start();
    GoOnline();
    UserWrites("ann", "hello");
    ASSERT_TRUE(ProcessEventsUntil([&] { return AnswersTo("ann") == 1; }));
    ASSERT_TRUE(Panel().SelectNick("ann"));
    Panel().IgnoreButton()->click();
    Main().OfflineButton()->click();
    // The first run ends in order: QUIT seen, connection closed, window closed, Program destroyed.
    // Only the files carry the ignoring over to the second run.
    ASSERT_TRUE(server.WaitForLine([](auto& l) { return l == "QUIT :Client Quit"; }));
    server.CloseClient();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Main().IRCClient.IsConnected(); }));
    Main().close();
    program.reset();

    // Another run of the program on the same profile.
    Start();
    Main().OnlineButton()->click();
    // The same server goes on listening, so this waits for its second connection, the one made by
    // the new Program.
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(server.WaitForLines(2));
    server.SendLine(":irc.test 001 bot7 :Welcome");
    // The end time varies, so only the start is compared. The wording also differs from a fresh
    // ignore, which says "for 1 hour".
    EXPECT_TRUE(MemoHasStart("*** Ignoring ann until "));
    UserWrites("ann", "hello there");
    UserWrites("bob", "hello");
    // Messages are handled in order, so once bob has his answer, one to ann would have gone out
    // already.
    ASSERT_TRUE(ProcessEventsUntil([&] { return AnswersTo("bob") == 1; }));
    EXPECT_EQ(AnswersTo("ann"), 0) << "answered after the restart";
    // Bob wrote after ann and came in above her, which puts her in row 1.
    EXPECT_TRUE(Cell(1, app::ConversationTableModel::Ignored).startsWith("operator until "));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFormConversationsTest, the_list_keeps_its_selection_in_place_while_ten_users_write) {
    // Keeps answers from going out, so the list changes only through the messages sent here.
    Write(Setting::CharTime, "100000");
    Start();
    GoOnline();
    for (const char* nick : {"ann", "bob", "carol"})
        UserWrites(nick, "hello");
    ASSERT_TRUE(Panel().SelectNick("bob"));
    QTreeView* list = Panel().List();
    bool held = false;  // the list grew past its view, so rows came in out of sight
    // Only the first round adds rows, 3 + 10 = 13 in the end; the later rounds change rows that
    // are already there.
    for (int round = 0; round < 3; ++round) {
        for (int u = 0; u < 10; ++u) {
            SCOPED_TRACE(round * 10 + u);
            // While every row fits, a new row on top pushes the others down; once the list is
            // longer than its view, the selected row keeps its place on screen.
            const bool full = list->verticalScrollBar()->maximum() > 0;
            const int top = list->visualRect(list->currentIndex()).top();
            UserWrites("user" + std::to_string(u), "hello there");
            // For users 0, 3, 6 and 9 the selected row itself changes as well, which must not move
            // it either.
            if (u % 3 == 0)
                UserWrites("bob", "hello");
            ASSERT_EQ(Panel().SelectedNick(), "bob");
            const QRect at = list->visualRect(list->currentIndex());
            if (full) {
                held = true;
                EXPECT_EQ(at.top(), top) << "the selected row moved on screen";
            }
            // Holds in both phases: pushed down or held in place, the selected row stays in sight.
            EXPECT_TRUE(list->viewport()->rect().contains(at.center()));
        }
    }
    // On a view tall enough for all 13 rows the position check would never run; this keeps the
    // test from passing without it.
    EXPECT_TRUE(held) << "the list never grew past its view";
    EXPECT_EQ(ListModel().rowCount(), 13);
    // The newest user is on top, above the view: the rows came in above bob without moving him.
    EXPECT_EQ(Cell(0, app::ConversationTableModel::Nick), "user9");

    // A click on a column's header sorts once: bob stays selected and in sight.
    QHeaderView* header = list->header();
    // The click lands 5 pixels inside the Nick column, at half the header's height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(app::ConversationTableModel::Nick) + 5,
                             header->height() / 2));
    // The new order appears with the list's next refresh, so reading the rows at once could give
    // the old one.
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(Panel().SelectedNick(), "bob");
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex()).center()));
    QStringList nicks;
    for (int row = 0; row < ListModel().rowCount(); ++row)
        nicks << Cell(row, app::ConversationTableModel::Nick);
    // The expected order is made from the rows themselves, and its direction is read from the
    // header, so either direction is accepted as long as the indicator agrees with the rows.
    QStringList sorted = nicks;
    sorted.sort(Qt::CaseInsensitive);
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(nicks, sorted);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainFormConversationsTest, the_status_line_shows_the_connection_beside_the_profile) {
    Start();
    EXPECT_EQ(Main().StatusPanel()->text(), "Profile: bot");
    EXPECT_EQ(Main().ConnectionPanel()->text(), "Offline");
    GoOnline();
    // The text changes some time after GoOnline returns, because the welcome still has to be read
    // and handled.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return Main().ConnectionPanel()->text() == "Online (no TLS)"; }));
    // No lag has been measured yet, and the panel says so instead of showing 0.
    EXPECT_EQ(Main().LagPanel()->text(), "Lag ?");
    EXPECT_TRUE(Main().LagPanel()->isVisible());
    EXPECT_EQ(Main().StatusPanel()->text(), "Profile: bot");
}

TEST_F(MainFormConversationsTest, the_send_box_says_what_it_does_and_echoes_what_went_out) {
    Start();
    auto* label = Main().findChild<QLabel*>(QStringLiteral("SendLabel"));
    // Fatal, since the label is dereferenced next; it is found by its object name, which must
    // therefore stay the same.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "&Raw IRC line:");
    // The buddy is what makes the label's mnemonic, Alt+R, move the focus into the edit box.
    EXPECT_EQ(label->buddy(), Main().SendEdit());
    EXPECT_TRUE(Main().SendEdit()->toolTip().contains("PRIVMSG #channel :hello"));

    Main().SendEdit()->setText(QStringLiteral("PRIVMSG #c :offline"));
    QTest::keyClick(Main().SendEdit(), Qt::Key_Return);
    // A line typed while offline is reported as not sent.
    EXPECT_TRUE(MemoHas("*** Not connected: not sent"));

    GoOnline();
    Main().SendEdit()->setText(QString::fromUtf8("PRIVMSG #c :caf\u00e9"));
    QTest::keyClick(Main().SendEdit(), Qt::Key_Return);
    // The accented letter must leave as its two UTF-8 bytes, C3 A9.
    ASSERT_TRUE(server.WaitForLine([](auto& l) { return l == "PRIVMSG #c :caf\xC3\xA9"; }));
    // The echo carries the typed text behind "> ", so sent lines can be told from the program's
    // own "***" notices.
    EXPECT_TRUE(MemoHas(QString::fromUtf8("> PRIVMSG #c :caf\u00e9")));
}

TEST_F(MainFormConversationsTest, size_position_and_division_come_back_from_the_settings_file) {
    Start();
    const QSize first = Main().size();
    // The size at the first start is also the smallest allowed, so the size chosen below has to be
    // larger.
    EXPECT_EQ(Main().minimumSize(), first);
    Main().move(30, 40);
    Main().resize(760, 420);
    Main().Splitter()->setSizes({300, 452});
    ASSERT_TRUE(ProcessEventsUntil([&] { return Main().size() == QSize(760, 420); }));
    // The splitter may adjust the requested widths to the room it has, so the widths it really
    // took are the ones to compare later.
    const QList<int> sizes = Main().Splitter()->sizes();
    Main().close();
    // The window is closed and the Program destroyed before the file is read, so the placement has
    // been written by then.
    program.reset();

    const std::string ini = testsupport::ReadBytes(folder / "Parlo-M4T.ini");
    EXPECT_NE(ini.find("MainWindow="), std::string::npos) << ini;
    EXPECT_NE(ini.find("LastProfile=bot"), std::string::npos) << ini;
    program = std::make_unique<app::Program>();
    Main().show();
    // The new window has to take size, position and division from the file alone; nothing here
    // sets them again.
    EXPECT_EQ(Main().size(), QSize(760, 420));
    EXPECT_EQ(Main().pos(), QPoint(30, 40));
    EXPECT_EQ(Main().Splitter()->sizes(), sizes);
}

TEST_F(MainFormConversationsTest,
       a_remembered_place_off_every_screen_or_below_the_smallest_size_is_not_taken) {
    struct Case {
        const char* name;
        // Left, top, width and height, as they stand in the settings file.
        const char* window;
        bool moved;
        // Position and size are judged apart. 9000,9000 is refused while its 700 by 300 is taken;
        // 200 by 100 is refused while its 20,25 is taken.
        bool firstSize;
    };
    const Case cases[] = {
        {"on the screen", "20,25,700,300", true, false},
        {"off every screen", "9000,9000,700,300", false, false},
        {"smaller than the first size", "20,25,200,100", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole file, so nothing that an earlier row left there has an effect.
        folder.WriteFile("Parlo-M4T.ini",
                         std::string("[Program]\r\nMainWindow=") + c.window + "\r\n");
        program = std::make_unique<app::Program>();
        // The first size is the client area with the menu bar's height added on top.
        const QSize first(app::kMainClientWidth,
                          Main().menuBar()->sizeHint().height() + app::kMainClientHeight);
        // Read without showing the window: the placement is applied while the Program is built.
        EXPECT_EQ(Main().pos() == QPoint(20, 25), c.moved);
        EXPECT_NE(Main().pos(), QPoint(9000, 9000));
        EXPECT_EQ(Main().size(), c.firstSize ? first : QSize(700, 300));
        // Destroyed before the next row writes its file and builds its own Program, so that two
        // never exist at once.
        program.reset();
    }
}

}  // namespace

#include "mainform_conversations_test.moc"
