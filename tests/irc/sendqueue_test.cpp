// The outgoing queue on a scripted connection and a hand-run clock: the pace, the lines that go
// ahead of it, and what happens to waiting lines when the connection ends.
#include "irc/sendqueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "tests/support/manualclock.h"
#include "tests/support/scriptedclient.h"

namespace {

using irc::SendPace;
using testsupport::ManualClock;
using testsupport::ScriptedClient;

// A client on a scripted server, welcomed (paced lines are those sent after the welcome), with
// its time run by hand and its pace read from `pace` for every line.
class PacedClient {
  public:
    // Everything is set up before Connect, so that the script, clock, pace and handlers already
    // apply to the registration. The handlers and the pace hold this, so the object must stay
    // where it was built. Whether the welcome arrived is stored for the tests to assert, since a
    // constructor cannot use ASSERT_TRUE.
    explicit PacedClient(SendPace initial, testsupport::FakeTransportScript script = {})
        : pace(initial) {
        s.network.script = script;
        s.client.SetClock(clock.Timers(), clock.Ticks());
        // Reads the member at each call instead of keeping a copy, so a test can change the pace
        // while lines wait.
        s.client.SetSendPace([this] { return pace; });
        s.client.SetNick("bot");
        s.client.Events.OnOperatorNote = [this](irc::TIdIRC&, const std::string& note) {
            notes.push_back(note);
        };
        s.client.Events.OnSendQueue = [this](irc::TIdIRC&, std::size_t waiting) {
            waitingReports.push_back(waiting);
        };
        s.Connect();
        s.Server().FeedLine(":irc.test 001 bot :Welcome");
        welcomed = s.PumpUntil([this] { return s.client.State() == irc::stOnline; });
        // Taken after the welcome has been handled, so whatever the client wrote up to then is
        // left out of Written().
        registration = s.Server().Written().size();
    }

    // What the client wrote after its registration lines.
    std::vector<std::string> Written() {
        // A snapshot: lines written later need a new call.
        const auto all = s.Server().Written();
        return {all.begin() + static_cast<std::ptrdiff_t>(registration), all.end()};
    }

    ManualClock clock;
    SendPace pace;
    // Stays false when the client did not come online; each test that paces lines asserts it
    // first, since before the welcome nothing is held back.
    bool welcomed = false;
    std::size_t registration = 0;
    std::vector<std::string> notes;
    std::vector<std::size_t> waitingReports;
    // Last, so that it goes first: the client's close on destruction still reports its queue
    // to the handlers above and runs on the clock above.
    ScriptedClient s;
};

// The number makes each line unique, so a comparison with Lines() shows a lost, doubled or swapped
// line.
std::string Line(int number) {
    return "PRIVMSG #c :line " + std::to_string(number);
}

// Both ends are included: Lines(2, 3) gives two lines, and a last below first gives none.
std::vector<std::string> Lines(int first, int last) {
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n)
        lines.push_back(Line(n));
    return lines;
}

// The queue alone, on a hand-run clock: what it wrote, and the pace it reads for every line.
struct QueueOnClock {
    // The hooks hold this, so the object must not move once built. The queue is declared last and
    // thus destroyed first, while its clock and the list it writes to still exist.
    explicit QueueOnClock(SendPace initial) : pace(initial) {
        irc::SendQueue::Hooks hooks;
        hooks.write = [this](const std::string& line) { written.push_back(line); };
        hooks.pace = [this] { return pace; };
        queue = std::make_unique<irc::SendQueue>(clock.Timers(), clock.Ticks(), std::move(hooks));
    }

    ManualClock clock;
    SendPace pace;
    std::vector<std::string> written;
    std::unique_ptr<irc::SendQueue> queue;
};

// The steps of a case run on one queue and add up. In the quiet spell case three lines use up the
// burst at 0 ms, and the two waiting ones go at 1000 and 2000. By 3500 one line is earned back, so
// of three new ones the first goes at once and the others at 4000 and 5000. After ten quiet
// seconds the credit is full again but no higher than 3: of five lines three go at once.
TEST(SendQueue, lines_go_out_in_a_burst_then_one_per_interval_as_the_pace_read_at_each_line_says) {
    struct Step {
        int add;                       // lines sent now, numbered on from the last
        std::optional<SendPace> pace;  // the setting changed before they are sent
        std::uint32_t advanceMs;       // then the clock moves on
        int out;                       // lines written by then
    };
    struct Case {
        const char* name;
        // The pace at the start; a step's own pace replaces it from then on.
        SendPace pace;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the default burst of five goes at once, the rest one a second",
         {5, 1000},
         {{8, {}, 0, 5},
          {0, {}, 999, 5},
          {0, {}, 1, 6},
          {0, {}, 1000, 7},
          {0, {}, 1000, 8},
          {0, {}, 5000, 8}}},
        {"a smaller burst and a shorter interval",
         {2, 250},
         {{5, {}, 0, 2}, {0, {}, 250, 3}, {0, {}, 249, 3}, {0, {}, 1, 4}, {0, {}, 250, 5}}},
        {"interval 0 sends everything at once", {5, 0}, {{30, {}, 0, 30}}},
        {"a burst of 0 sends one line at a time",
         {0, 500},
         {{3, {}, 0, 1}, {0, {}, 500, 2}, {0, {}, 500, 3}}},
        {"a quiet spell earns one line back per interval, up to the burst",
         {3, 1000},
         {{3, {}, 0, 3},
          {2, {}, 0, 3},
          {0, {}, 1000, 4},
          {0, {}, 1000, 5},
          {0, {}, 1500, 5},
          {3, {}, 0, 6},
          {0, {}, 500, 7},
          {0, {}, 1000, 8},
          {0, {}, 10000, 8},
          {5, {}, 0, 11},
          {0, {}, 999, 11},
          {0, {}, 1, 12}}},
        {"a line sent after a long pause goes at once",
         {1, 1000},
         {{1, {}, 0, 1}, {0, {}, 60000, 1}, {1, {}, 0, 2}, {1, {}, 0, 2}, {0, {}, 1000, 3}}},
        {"a longer interval counts from the next line",
         {2, 100},
         {{2, {}, 0, 2},
          {3, SendPace{2, 1000}, 0, 2},
          {0, {}, 999, 2},
          {0, {}, 1, 3},
          {0, {}, 1000, 4},
          {0, {}, 1000, 5}}},
        {"pacing switched off while lines wait lets the rest go at the next line's turn",
         {1, 1000},
         {{4, {}, 0, 1}, {0, SendPace{1, 0}, 999, 1}, {0, {}, 1, 4}}},
        {"pacing switched on while sending paces the next line",
         {3, 0},
         {{4, {}, 0, 4}, {4, SendPace{3, 1000}, 0, 7}, {0, {}, 1000, 8}}},
        {"a lowered burst counts from the next line",
         {5, 1000},
         {{1, {}, 0, 1}, {3, SendPace{1, 1000}, 0, 2}, {0, {}, 1000, 3}, {0, {}, 1000, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue and clock for every case, so no credit or time carries over from the case
        // before.
        QueueOnClock q(c.pace);
        int sent = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            // The pace changes before the lines are added, so these lines are already measured by
            // it. A timer that is already waiting is not brought forward: in the case that
            // switches pacing off, the rest still waits for the full 1000 ms.
            if (step.pace)
                q.pace = *step.pace;
            for (int n = 0; n < step.add; ++n)
                q.queue->Add(Line(++sent));
            q.clock.Advance(step.advanceMs);
            // Compares all lines so far, not just their number, so the order is checked at every
            // step too.
            EXPECT_EQ(q.written, Lines(1, step.out));
            EXPECT_EQ(q.queue->Waiting(), static_cast<std::size_t>(sent - step.out));
            // One timer waits for the next line, and only while lines wait.
            EXPECT_EQ(q.clock.Pending(), sent > step.out ? 1u : 0u);
        }
    }
}

// The first line goes shortly before the wrap and the second falls due after it, at a lower tick
// value. Comparing the two ticks directly would take the due time for long past or far off; an
// unsigned 32-bit difference still gives the true 1000 ms.
TEST(SendQueue, the_tick_counter_wrapping_around_keeps_the_pace) {
    QueueOnClock q({1, 1000});
    q.clock.Advance(0xFFFFFFFFu - 300);  // 300 ms before the counter wraps to 0
    for (int n = 1; n <= 3; ++n)
        q.queue->Add(Line(n));
    EXPECT_EQ(q.written.size(), 1u);
    q.clock.Advance(999);
    // At 999 ms the second line must still wait; had the wrap been mistaken for elapsed time, it
    // would be out already.
    EXPECT_EQ(q.written.size(), 1u);
    q.clock.Advance(1);
    EXPECT_EQ(q.written.size(), 2u);
    q.clock.Advance(1000);
    EXPECT_EQ(q.written.size(), 3u);
}

// Ten lines at a burst of 1 leave nine waiting behind the first, and the clock stands still while
// the urgent line is sent, so it can only have gone past them. A PING or PONG leaves the nine in
// place; a quit empties the queue, and the operator is told how many lines were lost.
TEST(SendQueue, keep_alive_lines_and_the_quit_go_ahead_of_a_full_queue) {
    struct Case {
        const char* name;
        std::function<void(PacedClient&)> send;
        std::string expected;
        std::size_t waitingAfter;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"the answer to the server's PING",
         [](PacedClient& p) {
             p.s.Server().FeedLine("PING :irc.test");
             // The PING passes through the reader thread, so its answer takes some pumping. One
             // paced line is already out; more than registration + 1 means that the answer is
             // there too.
             p.s.PumpUntil([&] { return p.s.Server().Written().size() > p.registration + 1; });
         },
         "PONG :irc.test",
         9,
         {}},
        {"a PING of our own",
         [](PacedClient& p) { p.s.client.SendRaw("PING :probe"); },
         "PING :probe",
         9,
         {}},
        {"the quit, which drops the waiting lines",
         [](PacedClient& p) { p.s.client.SendQuit("Client Quit"); },
         "QUIT :Client Quit",
         0,
         {"9 queued lines not sent"}},
        {"a quit typed in lower case",
         [](PacedClient& p) { p.s.client.SendRaw("quit :bye"); },
         "quit :bye",
         0,
         {"9 queued lines not sent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacedClient p({1, 1000});
        ASSERT_TRUE(p.welcomed);
        for (int n = 1; n <= 10; ++n)
            p.s.client.SendRaw(Line(n));
        c.send(p);
        EXPECT_EQ(p.Written(), (std::vector<std::string>{Line(1), c.expected}));
        EXPECT_EQ(p.s.client.LinesWaiting(), c.waitingAfter);
        EXPECT_EQ(p.notes, c.notes);
        // The waiting lines keep their order behind it, or are gone for good.
        p.clock.Advance(2000);
        const auto written = p.Written();
        // Guards the begin() + 2 below, which would be undefined on a shorter list.
        ASSERT_GE(written.size(), 2u);
        if (c.waitingAfter > 0) {
            EXPECT_EQ(std::vector<std::string>(written.begin() + 2, written.end()), Lines(2, 3));
        } else {
            // Still the first line and the quit, nothing after them.
            EXPECT_EQ(written.size(), 2u);
        }
    }
}

// At a burst of 1 a paced client would write a single line here, for the clock is never advanced.
// All five are out at once, so lines before the welcome bypass the pace.
TEST(SendQueue, registration_lines_are_never_held_back) {
    ScriptedClient s;
    ManualClock clock;
    s.client.SetClock(clock.Timers(), clock.Ticks());
    s.client.SetSendPace([] { return SendPace{1, 1000}; });
    s.client.SetNick("bot");
    s.client.SetPassword("pw");
    s.Connect();
    // Before the welcome the nick fallback goes straight out too.
    s.client.SetNick("bot2");
    const auto written = s.Server().Written();
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[0], "CAP LS 302");
    EXPECT_EQ(written[1], "PASS pw");
    EXPECT_EQ(written[4], "NICK bot2");
    EXPECT_EQ(s.client.LinesWaiting(), 0u);
}

// Seven calls make nine lines, because the long answer takes three. Two go in the burst and seven
// wait, to be written in the order of the calls. The pieces of the long answer stay together,
// ahead of the reply sent after it.
TEST(SendQueue, one_users_mirrors_and_answer_keep_their_order_under_pacing) {
    PacedClient p({2, 1000});
    ASSERT_TRUE(p.welcomed);
    const std::string longAnswer(700, 'x');
    // Two users' query mirror, answer mirror and answer, the second answer too long for one
    // line, interleaved as two conversations would be.
    p.s.client.SendPrivMsg("#parlo", "<ann> hello");
    p.s.client.SendPrivMsg("#parlo", "<bob> hi");
    p.s.client.SendPrivMsg("#parlo", "<Parlomat> Hi there!");
    p.s.client.SendPrivMsg("ann", "Hi there!");
    p.s.client.SendPrivMsg("#parlo", "<Parlomat> Hello bob");
    p.s.client.SendPrivMsg("bob", "Hello bob " + longAnswer);
    p.s.client.SendCtcpReply("bob", "VERSION", "robot");
    ASSERT_GT(p.s.client.LinesWaiting(), 4u);
    // Seven waiting lines at one a second need 7000 ms; the rest is margin.
    p.clock.Advance(20000);
    const auto written = p.Written();
    ASSERT_EQ(written.size(), 9u);
    EXPECT_EQ(written[0], "PRIVMSG #parlo :<ann> hello");
    EXPECT_EQ(written[1], "PRIVMSG #parlo :<bob> hi");
    EXPECT_EQ(written[2], "PRIVMSG #parlo :<Parlomat> Hi there!");
    EXPECT_EQ(written[3], "PRIVMSG ann :Hi there!");
    EXPECT_EQ(written[4], "PRIVMSG #parlo :<Parlomat> Hello bob");
    // The long answer breaks at its blank, then hard where it has none.
    EXPECT_EQ(written[5], "PRIVMSG bob :Hello bob");
    EXPECT_EQ(written[6].rfind("PRIVMSG bob :x", 0), 0u);
    EXPECT_EQ(written[7].rfind("PRIVMSG bob :x", 0), 0u);
    // The two hard pieces together hold the 700 characters plus one "PRIVMSG bob :" each, so the
    // cut neither loses nor doubles a character. Where exactly it falls is left open.
    EXPECT_EQ(written[6].size() + written[7].size(), 2 * std::string("PRIVMSG bob :").size() + 700);
    EXPECT_EQ(written[8], "NOTICE bob :\x01VERSION robot\x01");
}

// The empty lane name marks the client's own lines, which go before all named lanes. The named
// ones take turns, one line each, in the order in which they filled: eve, ann, bob. After two
// rounds ann and bob are empty and eve sends her last two in a row. Her early flood thus delays
// each of the others by one line per round, not by four.
TEST(SendQueue, lanes_take_turns_after_the_clients_own_lines) {
    // Unpaced, every line would go out as it comes; one line a second lets them queue.
    QueueOnClock q({1, 1000});
    const auto add = [&](const std::string& line, const std::string& lane) {
        q.queue->Add(line, lane);
    };
    add("PRIVMSG ann :a1", "ann");  // goes at once: the burst
    // A flooder fills a lane first, then two users write, then the client's own lines.
    for (int n = 1; n <= 4; ++n)
        add("PRIVMSG eve :e" + std::to_string(n), "eve");
    add("PRIVMSG #ops :<ann> a2", "ann");
    add("PRIVMSG ann :a2", "ann");
    add("PRIVMSG bob :b1", "bob");
    add("JOIN #other", "");
    add("PRIVMSG bob :b2", "BOB");  // a lane is named like a nick, in any letter case
    add("MODE Parlomat +i", "");
    q.clock.Advance(20000);
    EXPECT_EQ(q.written, (std::vector<std::string>{
                             "PRIVMSG ann :a1",
                             "JOIN #other",
                             "MODE Parlomat +i",
                             "PRIVMSG eve :e1",
                             "PRIVMSG #ops :<ann> a2",
                             "PRIVMSG bob :b1",
                             "PRIVMSG eve :e2",
                             "PRIVMSG ann :a2",
                             "PRIVMSG bob :b2",
                             "PRIVMSG eve :e3",
                             "PRIVMSG eve :e4",
                         }));
}

// The turn order is a line of lanes, not of names. When "ann 1" goes, ann leaves the order, and
// "ann 2" puts her back at its end, behind bob. Bob still has a line after "bob 1", so he moves
// behind ann and cid, which gives "ann 2", "cid 1", "bob 2".
TEST(SendQueue, a_lane_that_empties_and_fills_again_waits_for_its_new_turn) {
    QueueOnClock q({1, 1000});
    q.queue->Add("x", "ann");  // the burst
    q.queue->Add("ann 1", "ann");
    q.queue->Add("bob 1", "bob");
    q.clock.Advance(1000);  // ann 1 goes: her lane is empty
    q.queue->Add("ann 2", "ann");
    q.queue->Add("bob 2", "bob");
    q.queue->Add("cid 1", "cid");
    q.clock.Advance(10000);
    // Bob's lane, after its line, goes behind the lanes that filled meanwhile.
    EXPECT_EQ(q.written,
              (std::vector<std::string>{"x", "ann 1", "bob 1", "ann 2", "cid 1", "bob 2"}));
}

TEST(SendQueue, a_users_lane_can_be_dropped_and_the_rest_go_on) {
    QueueOnClock q({1, 1000});
    // Uses up the burst, so that all six lines below wait and can be dropped.
    q.queue->Add("x", "");
    for (int n = 1; n <= 3; ++n) {
        q.queue->Add("eve " + std::to_string(n), "eve");
        q.queue->Add("ann " + std::to_string(n), "ann");
    }
    // The name matches in any letter case, as it does when adding, and the result is the number of
    // lines removed. A lane that does not exist gives 0.
    EXPECT_EQ(q.queue->DropLane("EVE"), 3u);
    EXPECT_EQ(q.queue->DropLane("nobody"), 0u);
    EXPECT_EQ(q.queue->Waiting(), 3u);
    q.clock.Advance(10000);
    EXPECT_EQ(q.written, (std::vector<std::string>{"x", "ann 1", "ann 2", "ann 3"}));
}

// The bound covers all lanes together. A new line beyond it is let in at the cost of the longest
// lane, so a quiet user's line is not refused because of a flooder. When the flooder adds one
// herself, the loss is hers as well.
TEST(SendQueue, a_full_queue_drops_the_newest_line_of_the_longest_lane) {
    QueueOnClock q({1, 1000});
    std::size_t dropped = 0;
    irc::SendQueue::Hooks hooks;
    hooks.write = [&](const std::string& line) { q.written.push_back(line); };
    hooks.pace = [&] { return q.pace; };
    hooks.lineDropped = [&] { ++dropped; };
    // Replaces the queue that came with the fixture, whose hooks have no lineDropped, before any
    // line is added.
    q.queue = std::make_unique<irc::SendQueue>(q.clock.Timers(), q.clock.Ticks(), std::move(hooks));

    q.queue->Add("first", "");  // goes at once
    for (int n = 1; n <= 990; ++n)
        q.queue->Add("eve " + std::to_string(n), "eve");
    for (int n = 1; n <= 10; ++n)
        q.queue->Add("ann " + std::to_string(n), "ann");
    // 990 and 10 fill the queue exactly; reaching the bound drops nothing yet.
    EXPECT_EQ(q.queue->Waiting(), irc::SendQueue::kMaxWaiting);
    EXPECT_EQ(dropped, 0u);
    // Beyond the bound the flooder loses her newest lines, whoever adds one.
    q.queue->Add("ann 11", "ann");
    q.queue->Add("eve 991", "eve");
    q.queue->Add("bob 1", "bob");
    // Each of the three adds costs eve one line: of her 991 lines the numbers 989 to 991 are lost,
    // and 988 remain.
    EXPECT_EQ(dropped, 3u);
    EXPECT_EQ(q.queue->Waiting(), irc::SendQueue::kMaxWaiting);
    // One second for each of the 1000 waiting lines; with the first, sent at once, that makes 1001
    // written.
    q.clock.Advance(1000u * 1000u);
    ASSERT_EQ(q.written.size(), 1001u);
    // Counts the lines that begin with the prefix; rfind with position 0 looks nowhere else.
    const auto count = [&](const std::string& prefix) {
        return std::count_if(q.written.begin(), q.written.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("ann "), 11);
    EXPECT_EQ(count("bob "), 1);
    EXPECT_EQ(count("eve "), 988);
    EXPECT_EQ(std::find(q.written.begin(), q.written.end(), "eve 988") != q.written.end(), true);
    EXPECT_EQ(std::find(q.written.begin(), q.written.end(), "eve 989") == q.written.end(), true);
}

// The first line goes straight out and leaves the count at 0, so it reports nothing. The next
// three raise it to 3, and each turn then lowers it by one. The unpaced registration lines do not
// appear either.
TEST(SendQueue, the_waiting_count_is_reported_as_it_changes) {
    PacedClient p({1, 100});
    ASSERT_TRUE(p.welcomed);
    for (int n = 1; n <= 4; ++n)
        p.s.client.SendRaw(Line(n));
    p.clock.Advance(1000);
    EXPECT_EQ(p.waitingReports, (std::vector<std::size_t>{1, 2, 3, 2, 1, 0}));
}

// However the connection ends, the queue must be empty afterwards and the loss told once. Of six
// lines the first goes in the burst, which leaves the five named in the note.
TEST(SendQueue, lines_waiting_when_the_connection_ends_are_dropped_and_counted) {
    struct Case {
        const char* name;
        std::function<void(PacedClient&)> end;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"the server closes the connection",
         [](PacedClient& p) {
             // The close comes in through the reader thread, so the client learns of it only while
             // hand-overs are pumped. The other two cases end the connection in the call itself.
             p.s.Server().ServerClose();
             p.s.PumpUntil([&] { return !p.notes.empty(); });
         },
         {"5 queued lines not sent"}},
        {"the client closes it",
         [](PacedClient& p) { p.s.client.CloseConnection(true); },
         {"5 queued lines not sent"}},
        {"a new connection replaces it",
         [](PacedClient& p) { p.s.client.ConnectToServer(); },
         {"5 queued lines not sent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacedClient p({1, 1000});
        ASSERT_TRUE(p.welcomed);
        for (int n = 1; n <= 6; ++n)
            p.s.client.SendRaw(Line(n));
        // Kept from before the end, because after a reconnect Last() is the new connection and no
        // longer the one whose lines are checked.
        const auto oldServer = p.s.network.Last();
        c.end(p);
        EXPECT_EQ(p.notes, c.notes);
        EXPECT_EQ(p.s.client.LinesWaiting(), 0u);
        EXPECT_EQ(p.waitingReports.back(), 0u);
        // Nothing of the old connection goes out later, on it or on a new one.
        p.clock.Advance(10000);
        const auto written = oldServer->Written();
        const auto registration = static_cast<std::ptrdiff_t>(p.registration);
        // Ten more seconds would have been enough for all five waiting lines; the old connection
        // still shows the first one alone.
        EXPECT_EQ(std::vector<std::string>(written.begin() + registration, written.end()),
                  Lines(1, 1));
        if (p.s.network.Count() > 1) {
            // The new connection carries its own registration and not one line left from the old
            // queue.
            EXPECT_EQ(p.s.network.Last()->Written().size(), p.registration);
        }
    }
}

TEST(SendQueue, a_write_that_fails_at_a_lines_turn_drops_the_rest_and_says_so) {
    testsupport::FakeTransportScript script;
    // Connects just to learn how many lines a registration takes, so the test does not depend on a
    // fixed number.
    PacedClient probe({1, 1000});
    script.failWriteAt = static_cast<int>(probe.registration) + 2;  // the third paced line
    PacedClient p({1, 1000}, script);
    ASSERT_TRUE(p.welcomed);
    for (int n = 1; n <= 5; ++n)
        p.s.client.SendRaw(Line(n));
    p.clock.Advance(1000);
    EXPECT_TRUE(p.notes.empty());
    p.clock.Advance(1000);  // the third line's turn: its write fails
    EXPECT_EQ(p.Written(), Lines(1, 2));
    EXPECT_EQ(p.notes, std::vector<std::string>{"3 queued lines not sent"});
    EXPECT_EQ(p.s.client.LinesWaiting(), 0u);
}

// No SetSendPace here, so the client runs on its default. The clock does not move between the
// sends and the check: all 50 lines must leave within their own calls.
TEST(SendQueue, without_a_pace_every_line_goes_out_at_once) {
    ScriptedClient s;
    ManualClock clock;
    s.client.SetClock(clock.Timers(), clock.Ticks());
    s.Connect();
    s.Server().FeedLine(":irc.test 001 Nick :Welcome");
    ASSERT_TRUE(s.PumpUntil([&] { return s.client.State() == irc::stOnline; }));
    // Taken once the client is online, so the difference counts the 50 lines alone.
    const std::size_t before = s.Server().Written().size();
    for (int n = 1; n <= 50; ++n)
        s.client.SendRaw(Line(n));
    EXPECT_EQ(s.Server().Written().size(), before + 50);
}

}  // namespace
