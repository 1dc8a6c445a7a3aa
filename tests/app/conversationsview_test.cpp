// The conversations list's model with a real view on it: what the core reports is gathered and
// shown in one refresh at most four times a second, new users in one insertion at the top, the
// changed rows only and each once; rows move only when the operator sorts by a column.
#include "app/conversationsview.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/manualclock.h"
#include "tests/support/processevents.h"

namespace {

using app::ConversationTableModel;
using testsupport::ProcessEventsUntil;

// Checks how a table model passes the changes of a conversation list on to a QTreeView. Message
// makes the reports that one answered message causes; the model gathers them and tells the view in
// a refresh, which comes by itself while events are processed, or at once through Refresh. Tests
// of the timing run the event loop in real time, the others call Refresh and need not wait. The
// order of the members matters: the view is destroyed before the model, and the model before the
// two lists it was given.
class ConversationsViewTest : public testing::Test {
  protected:
    ConversationsViewTest() {
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
    }
    // What the conversation handler tells the list for one message and its answer sent.
    void Message(const std::string& nick) {
        // Three reports about the same row, which a refresh has to fold into one change.
        list.MessageReceived(nick, "hello", false);
        list.AnswerChosen(nick, "hello", "hi", engine::ReplyTrace{}, 0);
        list.AnswerDone(nick, true);
    }
    bool RefreshedTimes(std::size_t n) {
        // Waits for at least n refreshes and then asks for exactly n, so that one too many ends
        // the wait and gives false instead of running into the time limit.
        return ProcessEventsUntil([&] { return model.Refreshes() >= n; }) && model.Refreshes() == n;
    }
    QString Nick(int row) {
        return model.data(model.index(row, ConversationTableModel::Nick), Qt::DisplayRole)
            .toString();
    }
    QStringList Nicks() {
        QStringList nicks;
        for (int row = 0; row < model.rowCount(); ++row)
            nicks << Nick(row);
        return nicks;
    }

    testsupport::ManualClock clock;
    // The clock is not advanced in these tests and the time text is fixed, so an order by last
    // message has to come from the sequence of the messages, not from their times.
    app::ConversationList list{clock.Ticks(), [](std::int64_t) { return std::string("12:00:00"); }};
    app::IgnoreList ignored{clock.Ticks()};
    ConversationTableModel model{list, ignored};
    QTreeView view;
};

TEST_F(ConversationsViewTest, a_burst_of_messages_gives_one_refresh_with_the_new_users_on_top) {
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Ten rounds of three users make 30 messages and 90 calls into the list, without a return to
    // the event loop in between, so the pending refresh gets no chance to run.
    for (int round = 0; round < 10; ++round) {
        for (const char* nick : {"ann", "bob", "carol"})
            Message(nick);
    }
    // Nothing reaches the view while the burst is handled.
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);

    ASSERT_TRUE(RefreshedTimes(1));
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last: a single insertion covers rows 0
    // to 2.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_EQ(changed.count(), 0) << "new rows are shown by their insertion";
    EXPECT_EQ(Nicks(), (QStringList{"carol", "bob", "ann"}));
    // Row 2 is ann, who wrote first and so ends lowest. Her ten messages are already counted when
    // the row appears, which is why no dataChanged has to follow.
    EXPECT_EQ(model.data(model.index(2, ConversationTableModel::Received), Qt::DisplayRole),
              QVariant::fromValue<qulonglong>(10));
    // Nothing more to show: no further refresh.
    QTest::qWait(300);
    // The 300 ms are longer than the quarter second between two refreshes, so a leftover one would
    // have shown by now.
    EXPECT_EQ(model.Refreshes(), 1u);
}

TEST_F(ConversationsViewTest, a_refresh_shows_the_changed_rows_only_each_once_in_runs) {
    for (const char* nick : {"ann", "bob", "carol", "dave"})
        Message(nick);
    // Puts the four rows in place first, so that whatever these users write in the cases below is
    // a change and not an insertion.
    model.Refresh();
    ASSERT_EQ(Nicks(), (QStringList{"dave", "carol", "bob", "ann"}));

    struct Case {
        const char* name;
        std::vector<const char*> writers;
        std::vector<std::pair<int, int>> runs;  // first and last view row of each dataChanged
    };
    // The view rows are dave 0, carol 1, bob 2 and ann 3. The writers bob, carol, ann, carol touch
    // rows 2, 1, 3 and 1, which join into the run 1 to 3. Ann and dave are rows 3 and 0 with a gap
    // between them, so they give two runs, reported from the top down.
    const Case cases[] = {
        {"one user, many messages", {"bob", "bob", "bob"}, {{2, 2}}},
        {"rows apart", {"ann", "dave"}, {{0, 0}, {3, 3}}},
        {"neighbours merged", {"bob", "carol", "ann", "carol"}, {{1, 3}}},
        {"nobody", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (const char* nick : c.writers)
            Message(nick);
        model.Refresh();
        // The spy is new in each case and counts from zero. A wrong count ends the test here,
        // before the loop uses it to index the recorded signals.
        ASSERT_EQ(changed.count(), static_cast<int>(c.runs.size()));
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const auto from = changed[static_cast<int>(i)][0].value<QModelIndex>();
            const auto to = changed[static_cast<int>(i)][1].value<QModelIndex>();
            EXPECT_EQ(from.row(), c.runs[i].first);
            EXPECT_EQ(to.row(), c.runs[i].second);
            EXPECT_EQ(from.column(), 0);
            EXPECT_EQ(to.column(), ConversationTableModel::ColumnCount - 1);
        }
        EXPECT_EQ(Nicks(), (QStringList{"dave", "carol", "bob", "ann"})) << "rows hold still";
    }
}

TEST_F(ConversationsViewTest, messages_arriving_all_the_time_refresh_at_most_four_times_a_second) {
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    int n = 0;
    while (elapsed() < std::chrono::milliseconds(600)) {
        // Seven users in turn, with a pause of 5 ms after each message, much faster than the model
        // may refresh.
        Message("user" + std::to_string(n++ % 7));
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count();
    // The bound uses the time that really passed, so a slow machine raises it instead of failing:
    // 600 ms give 600 / 250 + 1 = 3.
    EXPECT_LE(model.Refreshes(), static_cast<std::size_t>(ms / 250 + 1)) << n << " messages";
    EXPECT_GE(model.Refreshes(), 1u);
}

TEST_F(ConversationsViewTest, the_operator_sorts_by_a_column_and_later_messages_move_nothing) {
    for (const char* nick : {"Carol", "ann", "bob"})
        Message(nick);
    Message("bob");
    model.Refresh();
    ASSERT_EQ(Nicks(), (QStringList{"bob", "ann", "Carol"}));
    // Made current so that each sort below can show that the index follows ann and does not stay
    // at row 1.
    view.setCurrentIndex(model.index(1, 0));  // ann

    struct Case {
        const char* name;
        int column;
        Qt::SortOrder order;
        QStringList nicks;
    };
    // By plain character codes "Carol" would come first, since capitals sort before small letters.
    // Bob has two messages, ann and Carol one each; in that tie ann is expected above Carol, as
    // the sort before left them.
    const Case cases[] = {
        {"nick, letter case aside",
         ConversationTableModel::Nick,
         Qt::AscendingOrder,
         {"ann", "bob", "Carol"}},
        {"messages, most first",
         ConversationTableModel::Received,
         Qt::DescendingOrder,
         {"bob", "ann", "Carol"}},
        {"last message, oldest first",
         ConversationTableModel::LastMessage,
         Qt::AscendingOrder,
         {"Carol", "ann", "bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.sort(c.column, c.order);
        EXPECT_EQ(Nicks(), c.nicks);
        EXPECT_EQ(Nick(view.currentIndex().row()), "ann") << "the selection goes with its row";
    }
    // Ann writes: the list stays sorted as it was; a new user comes in on top.
    Message("ann");
    Message("dave");
    // Ann has written after Carol and bob, yet she keeps her place between them. Dave's new row on
    // top moves her from row 1 to row 2, and the current index has to move with her.
    model.Refresh();
    EXPECT_EQ(Nicks(), (QStringList{"dave", "Carol", "ann", "bob"}));
    EXPECT_EQ(Nick(view.currentIndex().row()), "ann");
}

TEST_F(ConversationsViewTest, clearing_forgets_every_row_and_what_waited_to_be_shown) {
    Message("ann");
    model.Refresh();
    Message("bob");
    // At this point the list knows bob but the view does not. Clearing empties the model at once,
    // without a refresh, and must also drop bob's pending row: the next Refresh would otherwise
    // insert a user whom the list no longer has.
    list.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 0);
    Message("carol");
    model.Refresh();
    EXPECT_EQ(Nicks(), (QStringList{"carol"}));
}

}  // namespace
