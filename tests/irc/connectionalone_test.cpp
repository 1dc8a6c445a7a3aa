// The connection on its own, with a scripted transport and a side that only records what it is
// told: opening, failing, being called off while it opens, a reader's end, the backlog and the
// queue, and the connect time limit. No client and no protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "irc/connection.h"
#include "irc/handover.h"
#include "irc/tcptransport.h"
#include "tests/support/faketransport.h"
#include "tests/support/manualclock.h"
#include "tests/support/queuehandover.h"

namespace {

using irc::Connection;
using irc::OpenOutcome;
using testsupport::FakeNetwork;
using testsupport::QueueHandOver;
using Log = std::vector<std::string>;

// The protocol side, reduced to a log of what the connection told it.
class RecordingSide : public irc::ConnectionSide {
  public:
    Log log;
    Log Take() { return std::exchange(log, {}); }

    void LineReceived(const std::string& line) override { log.push_back("line " + line); }
    void Ended(const std::string& why) override { log.push_back("ended " + why); }
    void LineSent(const std::string& line) override { log.push_back("sent " + line); }
    void WaitingChanged(std::size_t waiting) override {
        log.push_back("waiting " + std::to_string(waiting));
    }
    void Note(const std::string& text) override { log.push_back("note " + text); }
    void PingDue() override { log.push_back("ping due"); }
    void GaveUp(const std::string& note) override { log.push_back("gave up " + note); }
};

// The main thread's wait while the connection opens, played by the test's thread: it runs the
// hand-overs until the opening's report wakes it, after doing `meanwhile` (the operator's click).
class PumpedWait : public irc::OpenWait {
  public:
    explicit PumpedWait(QueueHandOver& handOver) : handOver_(handOver) {}
    std::function<void()> meanwhile;
    int waits = 0;
    std::atomic<int> wakes{0};

    void Wait() override {
        ++waits;
        if (meanwhile)
            meanwhile();
        ASSERT_TRUE(handOver_.PumpUntil([this] { return wakes > 0; }));
    }
    void Wake() override { ++wakes; }

  private:
    QueueHandOver& handOver_;
};

// A transport whose open waits until it is closed: a server that never answers.
class HangingTransport : public testsupport::FakeTransport {
  public:
    HangingTransport() : FakeTransport({}) {}
    void Open(const std::string&, int, const std::string&) override {
        std::unique_lock lock(mutex_);
        closed_.wait(lock, [this] { return closedWhileOpening_; });
        throw irc::SocketError(ECANCELED, "called off");
    }
    void Close() override {
        {
            std::lock_guard lock(mutex_);
            closedWhileOpening_ = true;
        }
        closed_.notify_all();
        FakeTransport::Close();
    }

  private:
    std::mutex mutex_;
    std::condition_variable closed_;
    bool closedWhileOpening_ = false;
};

struct Fixture {
    FakeNetwork network;
    std::shared_ptr<QueueHandOver> handOver = std::make_shared<QueueHandOver>();
    testsupport::ManualClock clock;
    RecordingSide side;
    Connection connection{side, network.Factory(), handOver};

    Fixture() { connection.SetClock(clock.Timers(), clock.Ticks()); }
    ~Fixture() { handOver->Shutdown(); }

    OpenOutcome Open() { return connection.Open({"irc.example.org", 6697, ""}, irc::enUTF8); }
    testsupport::FakeTransport& Server() { return *network.Last(); }
};

TEST(ConnectionAlone, an_opening_reports_once_whether_it_opened_or_failed) {
    struct Case {
        const char* name;
        std::string openError;
        bool waited;  // on a thread of its own, the main thread waiting
        OpenOutcome::Kind kind;
        std::string address;
    } cases[] = {
        {"opened on the calling thread", "", false, OpenOutcome::Opened, "127.0.0.2"},
        {"failed on the calling thread", "refused", false, OpenOutcome::Failed, ""},
        {"opened while the main thread waits", "", true, OpenOutcome::Opened, "127.0.0.2"},
        {"failed while the main thread waits", "refused", true, OpenOutcome::Failed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.network.script.openError = c.openError;
        auto wait = std::make_shared<PumpedWait>(*f.handOver);
        if (c.waited)
            f.connection.SetOpenWait(wait);
        const OpenOutcome outcome = f.Open();
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.localAddress, c.address);
        EXPECT_EQ(f.connection.IsOpen(), c.kind == OpenOutcome::Opened);
        EXPECT_FALSE(f.connection.Opening());
        EXPECT_EQ(f.Server().Host(), "irc.example.org");
        if (c.kind == OpenOutcome::Failed) {
            ASSERT_TRUE(outcome.error);
            try {
                std::rethrow_exception(outcome.error);
            } catch (const std::exception& error) {
                EXPECT_EQ(std::string(error.what()), c.openError);
            }
        }
        // One wait, woken once, by the report.
        EXPECT_EQ(wait->waits, c.waited ? 1 : 0);
        EXPECT_EQ(wait->wakes.load(), c.waited ? 1 : 0);
        EXPECT_TRUE(f.side.log.empty());
    }
}

TEST(ConnectionAlone, a_close_while_it_opens_calls_the_opening_off_without_an_exception) {
    auto hanging = std::make_shared<HangingTransport>();
    auto handOver = std::make_shared<QueueHandOver>();
    RecordingSide side;
    Connection connection(
        side, [hanging] { return hanging; }, handOver);
    auto wait = std::make_shared<PumpedWait>(*handOver);
    wait->meanwhile = [&] {
        EXPECT_TRUE(connection.Opening());
        connection.Close();  // the operator's Offline while the event loop runs
    };
    connection.SetOpenWait(wait);
    OpenOutcome outcome;
    EXPECT_NO_THROW(outcome = connection.Open({"irc.example.org", 6667, ""}, irc::enUTF8));
    EXPECT_EQ(outcome.kind, OpenOutcome::CalledOff);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(wait->wakes.load(), 1);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_FALSE(connection.Opening());
    handOver->Shutdown();
}

TEST(ConnectionAlone, a_reader_that_ends_on_a_line_too_long_ends_the_connection) {
    Fixture f;
    ASSERT_EQ(f.Open().kind, OpenOutcome::Opened);
    irc::ReadSettings settings;
    settings.limits.maxLineLength = 16;
    f.connection.StartReading(settings);
    f.Server().Feed("PING :first\r\n" + std::string(17, 'x') + "\r\nPING :never\r\n");
    ASSERT_TRUE(f.handOver->PumpUntil([&] { return f.side.log.size() >= 2; }));
    EXPECT_EQ(f.side.Take(), (Log{"line PING :first", "ended Max line length exceeded."}));
    EXPECT_FALSE(f.connection.IsOpen());
    EXPECT_TRUE(f.Server().ClosedByClient());
    // Nothing is left to send on: a write says so at once.
    EXPECT_THROW(f.connection.SendNow("PRIVMSG #a :late"), platform::Error);
}

TEST(ConnectionAlone, the_backlog_goes_out_in_order_and_a_standing_one_gives_the_connection_up) {
    Fixture f;
    f.network.script.takesNoBytes = true;
    ASSERT_EQ(f.Open().kind, OpenOutcome::Opened);
    f.connection.StartWatches();
    for (const char* line : {"PRIVMSG #a :one", "PRIVMSG #a :two", "PRIVMSG #a :three"})
        f.connection.SendNow(line);
    EXPECT_EQ(f.Server().Unsent(),
              (Log{"PRIVMSG #a :one", "PRIVMSG #a :two", "PRIVMSG #a :three"}));
    f.clock.Advance(irc::WriteWatch::kStallMs - 1000);
    f.Server().ServerReads();
    EXPECT_EQ(f.Server().Written(),
              (Log{"PRIVMSG #a :one", "PRIVMSG #a :two", "PRIVMSG #a :three"}));
    f.clock.Advance(irc::WriteWatch::kCheckMs);  // the look that sees the backlog gone
    EXPECT_EQ(f.side.Take(),
              (Log{"sent PRIVMSG #a :one", "sent PRIVMSG #a :two", "sent PRIVMSG #a :three"}));
    // A line the server never takes: after kStallMs (and the look after it) the watch decides.
    f.connection.SendNow("PRIVMSG #a :four");
    f.clock.Advance(irc::WriteWatch::kStallMs + irc::WriteWatch::kCheckMs);
    EXPECT_EQ(f.side.Take(),
              (Log{"sent PRIVMSG #a :four", "gave up " + irc::WriteWatch::kGiveUpNote}));
}

TEST(ConnectionAlone, queued_lines_go_at_the_pace_in_order_and_the_rest_are_counted_when_dropped) {
    Fixture f;
    f.connection.SetSendPace([] { return irc::SendPace{1, 2000}; });
    ASSERT_EQ(f.Open().kind, OpenOutcome::Opened);
    for (const char* line : {"PRIVMSG #a :one", "PRIVMSG #a :two", "PRIVMSG #a :three"})
        f.connection.Queue(line, "#a");
    EXPECT_EQ(f.Server().Written(), (Log{"PRIVMSG #a :one"}));
    f.clock.Advance(2000);
    EXPECT_EQ(f.Server().Written(), (Log{"PRIVMSG #a :one", "PRIVMSG #a :two"}));
    f.connection.DropQueued();
    f.clock.Advance(10000);
    EXPECT_EQ(f.Server().Written(), (Log{"PRIVMSG #a :one", "PRIVMSG #a :two"}));
    const Log log = f.side.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "waiting 0"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "note 1 queued line not sent"), log.end());
}

TEST(ConnectionAlone, the_connect_time_limit_is_thirty_seconds) {
    // The limit is what the connect's wait is given: a server that never answers the connect
    // is given up after it.
    std::vector<int> pollTimeouts;
    irc::SocketCalls calls;
    calls.connect = [](int, const sockaddr*, socklen_t) {
        errno = EINPROGRESS;
        return -1;
    };
    calls.poll = [&pollTimeouts](pollfd*, nfds_t, int timeoutMs) {
        pollTimeouts.push_back(timeoutMs);
        return 0;
    };
    irc::TcpTransport transport(irc::kConnectTimeLimitMs, {}, calls);
    try {
        transport.Open("127.0.0.1", 6667, "");
        ADD_FAILURE() << "the open did not time out";
    } catch (const irc::SocketError& error) {
        EXPECT_EQ(error.Code(), ETIMEDOUT);
    }
    ASSERT_FALSE(pollTimeouts.empty());
    EXPECT_LE(pollTimeouts.front(), 30'000);
    EXPECT_GT(pollTimeouts.front(), 29'000);
}

}  // namespace

namespace {

// The watches as cores: moments in, decisions out.
TEST(WatchCores, the_keep_alive_asks_after_quiet_and_gives_up_after_more) {
    using irc::KeepAlive;
    using irc::WatchAction;
    using irc::WatchDecision;
    KeepAlive watch;
    const std::uint32_t start = 0xFFFF'0000u;  // across the wrap of the tick counter
    EXPECT_EQ(watch.Started(start), (WatchDecision{WatchAction::None, KeepAlive::kQuietMs}));
    watch.Heard(start + 10'000);
    EXPECT_EQ(watch.Woken(start + KeepAlive::kQuietMs), (WatchDecision{WatchAction::None, 10'000}));
    const std::uint32_t asked = start + 10'000 + KeepAlive::kQuietMs;
    EXPECT_EQ(watch.Woken(asked), (WatchDecision{WatchAction::SendPing, KeepAlive::kAnswerMs}));
    watch.Answered(asked + 250);
    EXPECT_EQ(watch.LagMs(), 250u);
    EXPECT_EQ(watch.Woken(asked + KeepAlive::kAnswerMs), (WatchDecision{WatchAction::GiveUp, {}}));
}

TEST(WatchCores, the_write_watch_looks_while_a_backlog_waits_and_gives_up_when_it_stands) {
    using irc::WatchAction;
    using irc::WatchDecision;
    using irc::WriteWatch;
    WriteWatch watch;
    const WatchDecision look{WatchAction::None, WriteWatch::kCheckMs};
    EXPECT_EQ(watch.Written({0, 10}, 0), WatchDecision{});
    EXPECT_EQ(watch.Written({5, 10}, 0), look);
    EXPECT_EQ(watch.Woken({5, 12}, 20'000), look);  // two bytes went: progress
    EXPECT_EQ(watch.Woken({5, 12}, 20'000 + WriteWatch::kStallMs - 1), look);
    EXPECT_EQ(watch.Woken({5, 12}, 20'000 + WriteWatch::kStallMs),
              (WatchDecision{WatchAction::GiveUp, {}}));
    EXPECT_EQ(watch.Woken({0, 17}, 60'000), WatchDecision{});  // taken: the looks end
}

}  // namespace
