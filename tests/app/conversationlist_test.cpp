// The conversations list fed by the real conversation handler, with time run by hand: who wrote,
// how many messages and waiting answers each has, the order of the last message, and each
// exchange as the conversation view shows it.
#include "app/conversationlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/exchangetext.h"
#include "app/replytrace.h"
#include "engine/replyselection.h"
#include "platform/randomsource.h"
#include "tests/support/manualclock.h"
#include "tests/support/settingsmap.h"
#include "tests/support/tempfolder.h"

namespace {

using app::ExchangeLine;
using profiles::Setting;

// Runs a real app::Conversation and checks what its observer, the ConversationList, makes of it.
// The fixture gives both the same hand-run clock and loads a small knowledge base; a test then
// sends messages with Ask, moves time with Advance and reads rows, counts and the text of an
// exchange. This host stands in for the IRC connection: it keeps the targets of what was sent, and
// a test can switch its connected flag off to make due answers fail. The last test leaves the
// conversation out and calls the list directly.
class QuietHost : public app::ConversationHost {
  public:
    void AppendMemoLine(const std::string& line) override { memo.push_back(line); }
    bool IsConnected() const override { return connected; }
    void SendPrivMsg(const std::string& target, const std::string&, const std::string&) override {
        sentTo.push_back(target);
    }
    void JoinChannel(const std::string&, const std::string&) override {}
    std::string ChannelPrefixes() const override { return "#&"; }
    std::vector<std::string> memo;
    std::vector<std::string> sentTo;
    bool connected = true;
};

// Records what a view would hear, with the list's size at that moment.
class RecordingListener : public app::ConversationListListener {
  public:
    explicit RecordingListener(const app::ConversationList& list) : list_(list) {}
    void AboutToAddUser(std::size_t row) override { Note("about to add", row); }
    void UserAdded(std::size_t row) override { Note("added", row); }
    void UserChanged(std::size_t row) override { Note("changed", row); }
    void AboutToClear() override { Note("about to clear", 0); }
    void Cleared() override { Note("cleared", 0); }
    std::vector<std::string> heard;

  private:
    // The size is read during the call, which tells a notice sent before the change from one sent
    // after it: the first user gives "about to add 0 of 0" and then "added 0 of 1". The two
    // clearing notices concern no single row and pass 0 as a filler.
    void Note(const char* what, std::size_t row) {
        heard.push_back(std::string(what) + " " + std::to_string(row) + " of " +
                        std::to_string(list_.Size()));
    }
    const app::ConversationList& list_;
};

// "hello" is topic 3 (answered from list 10), "hello*there" topic 4 shadows it; every answer is
// 10 characters, so with CharTime 100 each waits one second.
class ConversationListTest : public ::testing::Test {
  protected:
    ConversationListTest() {
        state.BaseDir = folder.Path();
        settings.Set(Setting::CharTime, "100");
        state.Knowledge.AddKeyword(3, "hello");
        state.Knowledge.SetReaction(3, "10");
        state.Knowledge.AddKeyword(4, "hello*there");
        state.Knowledge.SetReaction(4, "11");
        state.Knowledge.AddAnswer(1, "What? ....");
        state.Knowledge.AddAnswer(2, "Again? ...");
        state.Knowledge.AddAnswer(10, "Hi there!!");
        state.Knowledge.AddAnswer(11, "Hi you! ..");
        // From here on the list hears of messages and answers. It is declared before the
        // conversation and so destroyed after it, which keeps this pointer valid for as long as
        // the conversation lives.
        conversation.SetObserver(&list);
    }

    void Ask(const std::string& nick, const std::string& text) {
        irc::TIdIRCUser user;
        user.Nick = nick;
        // "Parlomat" starts with neither of the host's channel prefixes, # and &, so the line is
        // handled as a private message.
        conversation.HandleReceivedLine(&user, "PRIVMSG", "Parlomat :" + text);
    }
    const app::UserConversation& User(const std::string& nick) {
        // RowOf gives -1 for an unknown nick. EXPECT_GE records that but does not stop the test,
        // so the index falls back to row 0 instead of turning -1 into a huge unsigned number.
        const std::ptrdiff_t row = list.RowOf(nick);
        EXPECT_GE(row, 0) << nick;
        return list.At(static_cast<std::size_t>(row < 0 ? 0 : row));
    }
    std::vector<std::string> NicksNewestFirst() const {
        std::vector<std::string> nicks;
        for (const std::size_t row : list.NewestFirst())
            nicks.push_back(list.At(row).nick);
        return nicks;
    }

  public:  // the table of cases below reaches them from outside
    testsupport::TempFolder folder;
    app::AppState state;
    testsupport::ManualClock clock;
    QuietHost host;
    testsupport::SettingsMap settings;
    // The time text is the tick count plus the offset asked for, so due times can be checked.
    app::ConversationList list{
        clock.Ticks(), [this](std::int64_t ms) { return "t" + std::to_string(clock.Now() + ms); }};
    // Stays below the members it is built from, because C++ initialises members in the order of
    // their declaration.
    app::Conversation conversation{
        state, host, settings, clock.Timers(), platform::SystemFileCalls(), clock.Ticks()};
};

// Ann writes at 0 and 30, bob at 10 and carol at 20. Ann keeps row 0, which her first message gave
// her, while NewestFirst goes by the last message: ann at 30, carol at 20, bob at 10.
TEST_F(ConversationListTest, three_users_give_three_rows_newest_first_with_their_counts) {
    RecordingListener listener(list);
    list.SetListener(&listener);
    Ask("ann", "hello");
    clock.Advance(10);
    Ask("bob", "hello");
    clock.Advance(10);
    Ask("carol", "hello");
    clock.Advance(10);
    Ask("ann", "hello there");

    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(NicksNewestFirst(), (std::vector<std::string>{"ann", "carol", "bob"}));
    struct Case {
        const char* nick;
        std::size_t received;
        std::size_t waiting;
        const char* lastTime;
    };
    const Case cases[] = {{"ann", 2, 2, "t30"}, {"bob", 1, 1, "t10"}, {"carol", 1, 1, "t20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick);
        EXPECT_EQ(User(c.nick).received, c.received);
        EXPECT_EQ(User(c.nick).waiting, c.waiting);
        EXPECT_EQ(User(c.nick).lastTime, c.lastTime);
    }
    // A view hears of a new row before and after it is there, and of every change.
    EXPECT_EQ(listener.heard[0], "about to add 0 of 0");
    EXPECT_EQ(listener.heard[1], "added 0 of 1");
    EXPECT_EQ(listener.heard[2], "changed 0 of 1");
    // The latest event is ann's second exchange, so the notice names her row 0, although carol's
    // row 2 was the last one added.
    EXPECT_EQ(listener.heard.back(), "changed 0 of 3");

    // The answers go out one after the other: ann's second waits for her first.
    clock.Advance(1000);
    // The clock reads 1030. The first answers were due at 1000 for ann, 1010 for bob and 1020 for
    // carol, so these three are out. Ann's second counts its one second from the end of her first
    // and is due at 2000.
    EXPECT_EQ(User("ann").waiting, 1u);
    EXPECT_EQ(User("bob").waiting, 0u);
    EXPECT_EQ(User("carol").waiting, 0u);
    clock.Advance(1000);
    EXPECT_EQ(User("ann").waiting, 0u);
    EXPECT_EQ(host.sentTo.size(), 4u);

    // The same user in other letters is the same row, shown as last written.
    Ask("ANN", "hello");
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(User("ann").received, 3u);
    EXPECT_EQ(NicksNewestFirst().front(), "ANN");
    // The listener is a local and dies before the fixture's list, so it is taken off here; the
    // list would otherwise hold a pointer to a dead object.
    list.SetListener(nullptr);
}

TEST_F(ConversationListTest, the_exchange_shows_times_topics_patterns_and_what_still_waits) {
    Ask("ann", "hello there");
    clock.Advance(400);
    Ask("ann", "hello");  // waits behind the first answer: due at 1000 + 1000

    // Messages and answers share one sequence: index 0 is the first message, 1 its answer, 2 the
    // second message and 3 the answer to that.
    const app::UserConversation& ann = User("ann");
    ASSERT_EQ(ann.lines.size(), 4u);
    EXPECT_EQ(ann.lines[1].kind, ExchangeLine::Kind::Answer);
    EXPECT_EQ(ann.lines[1].topic, 4);
    EXPECT_EQ(ann.lines[3].topic, 3);
    EXPECT_EQ(ann.lines[3].dueTime, "t2000");
    std::vector<std::string> text = app::ExchangeText(ann);
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text[0], "[t0] <ann> hello there");
    EXPECT_EQ(text[1], "[t0] answer, topic 4, waiting until t1000: Hi you! ..");
    // The trace reads exactly as the chat console's: the pattern that matched and the one it
    // shadowed.
    const auto has = [&](const std::string& line) {
        // The lambda captures text by reference, so once the text is built anew further down, the
        // same check searches the new lines.
        return std::find(text.begin(), text.end(), line) != text.end();
    };
    EXPECT_TRUE(has("    # candidates: 4 (hello*there); shadowed: hello"));
    EXPECT_TRUE(has("    # picked: group 4"));
    EXPECT_TRUE(has("[t400] answer, topic 3, waiting until t2000: Hi there!!"));

    // 400 + 600 = 1000, the very tick at which the first answer is due, so it counts as sent on
    // that tick and not one later. The second still waits until 2000.
    clock.Advance(600);
    text = app::ExchangeText(User("ann"));
    EXPECT_TRUE(has("[t0] answer, topic 4, sent at t1000: Hi you! .."));
    EXPECT_TRUE(has("[t400] answer, topic 3, waiting until t2000: Hi there!!"));
}

TEST_F(ConversationListTest, the_trace_lines_are_those_of_the_chat_console) {
    Ask("ann", "hello there");
    engine::ReplyTrace trace;
    engine::UsedFlags flags;
    platform::ClockRandom random;
    // The flags are fresh, as for a user's first message, and the matched topic has a single
    // answer to pick from, so this second draw gives the same trace although its random source is
    // a different one.
    engine::DrawReply("hello there", state.Knowledge, flags, random, &trace);
    EXPECT_EQ(User("ann").lines[1].trace, app::TraceLines("hello there", trace));
}

// Ann has two answers waiting and bob has one, so the counts show whose answers were given up:
// ignoring ann must leave bob's 1 alone. "ANN" in that case also checks that the nick is matched
// without regard to letter case.
TEST_F(ConversationListTest, answers_given_up_are_shown_as_not_sent_and_leave_the_count) {
    struct Case {
        const char* name;
        std::function<void(ConversationListTest&)> giveUp;
        std::size_t annWaiting;
        std::size_t bobWaiting;
    };
    const Case cases[] = {
        {"going offline", [](auto& t) { t.conversation.DropWaitingAnswers(); }, 0, 0},
        {"ignoring one user",
         [](auto& t) { t.conversation.IgnoreUser("ANN", 60000, app::IgnoreReason::Operator); }, 0,
         1},
        {"the connection gone when the answer comes due",
         [](auto& t) {
             // Within these 1000 ms ann's first answer falls due but not her second, which would
             // come at 2000. The expected count of 0 means that finding no connection at the first
             // gives up the rest of her queue as well.
             t.host.connected = false;
             t.clock.Advance(1000);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        host.connected = true;
        // The ignoring begun in the second case lasts 60000 ms and the clock does not move before
        // the next round, so without this call ann would get no answers in the third.
        conversation.StopIgnoring("ann");
        Ask("ann", "hello");
        Ask("ann", "hello there");
        Ask("bob", "hello");
        c.giveUp(*this);
        EXPECT_EQ(User("ann").waiting, c.annWaiting);
        EXPECT_EQ(User("bob").waiting, c.bobWaiting);
        EXPECT_EQ(User("ann").lines[1].state, ExchangeLine::State::NotSent);
        EXPECT_EQ(User("ann").lines[3].state, ExchangeLine::State::NotSent);
        const std::string answer = app::ExchangeText(User("ann"))[1];
        EXPECT_NE(answer.find(", not sent: "), std::string::npos) << answer;
        // Clearing the list does not empty the conversation's own queue. After the second case
        // bob's answer still waits there, and it would run into the next round.
        conversation.DropWaitingAnswers();
    }
}

// An ignored message is still reported to the list: it adds to the received count and makes one
// line, but no answer line follows and nothing waits.
TEST_F(ConversationListTest, an_ignored_users_messages_count_but_are_marked_not_answered) {
    conversation.IgnoreUser("ann", 60000, app::IgnoreReason::Operator);
    Ask("ann", "hello");
    ASSERT_EQ(User("ann").lines.size(), 1u);
    EXPECT_EQ(User("ann").received, 1u);
    EXPECT_EQ(User("ann").waiting, 0u);
    EXPECT_EQ(app::ExchangeText(User("ann")),
              std::vector<std::string>{"[t0] <ann> hello  (ignored: not answered)"});
}

TEST_F(ConversationListTest, a_long_talk_keeps_the_latest_lines_only_and_clear_forgets_everybody) {
    settings.Set(Setting::CharTime, "0");
    // One message every 3 s: a talk, not a flood.
    for (std::size_t n = 0; n < app::ConversationList::kLinesKept; ++n) {
        Ask("ann", "hello " + std::to_string(n));
        clock.Advance(3000);
    }
    EXPECT_EQ(User("ann").received, app::ConversationList::kLinesKept);
    // A message adds two lines, itself and its answer, so the loop writes twice kLinesKept lines
    // and the older half is dropped. Were kLinesKept 10, messages 0 to 4 would be gone and the
    // first line left would be "hello 5". The received count is not cut back with the lines.
    EXPECT_EQ(User("ann").lines.size(), app::ConversationList::kLinesKept);
    EXPECT_EQ(User("ann").lines.back().kind, ExchangeLine::Kind::Answer);
    EXPECT_EQ(User("ann").lines.front().text,
              "hello " + std::to_string(app::ConversationList::kLinesKept / 2));

    // Attached after the talk, so that it hears the clearing alone.
    RecordingListener listener(list);
    list.SetListener(&listener);
    list.Clear();
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(list.RowOf("ann"), -1);
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"about to clear 0 of 1", "cleared 0 of 0"}));
    list.SetListener(nullptr);
}

}  // namespace

namespace {

TEST(ConversationListFacts, the_view_shows_what_the_user_told_above_the_exchange_until_forgotten) {
    app::ConversationList list([] { return 0u; }, [](std::int64_t) { return std::string("t"); });
    engine::ReplyTrace trace;
    // Facts reach the list inside the trace of an answer; no separate call reports them.
    trace.known = {{"name", "Sam"}, {"age", "19"}};
    list.MessageReceived("ann", "my name is Sam", false);
    list.AnswerChosen("ann", "my name is Sam", "Hi Sam!", trace, 0);
    const std::vector<std::string> text = app::ExchangeText(list.At(0));
    ASSERT_GE(text.size(), 3u);  // facts, message, answer (and its trace)
    EXPECT_EQ(text[0], "Told: name = Sam, age = 19");
    EXPECT_EQ(text[1], "[t] <ann> my name is Sam");

    // The nick matches in other letters here too. The "Told:" line disappears altogether instead
    // of staying with nothing in it, so the message moves up to the front.
    list.FactsForgotten("ANN");
    EXPECT_EQ(app::ExchangeText(list.At(0)).front(), "[t] <ann> my name is Sam");
}

}  // namespace
