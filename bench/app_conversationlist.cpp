// Cost of the conversations list with a thousand users talking: each received private message
// goes through the conversation handler (profile reads, memory file, reply, logs, the answer sent)
// with and without the list following it, and through the list alone (message, answer chosen with
// its trace, answer sent), so the list's own share shows. Users write in turn, each of the 1,000
// once per round, as many people talking at once do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/conversation.h"
#include "app/conversationlist.h"
#include "bench/robotfolder.h"
#include "tests/support/manualclock.h"

namespace {

constexpr int kUsers = 1000;

class QuietHost : public app::ConversationHost {
  public:
    void AppendMemoLine(const std::string&) override {}
    bool IsConnected() const override { return true; }
    void SendPrivMsg(const std::string&, const std::string&, const std::string&) override {
        ++sent;
    }
    void JoinChannel(const std::string&, const std::string&) override {}
    std::string ChannelPrefixes() const override { return "#&"; }
    std::int64_t sent = 0;
};

// Counts what a view would be told.
class CountingListener : public app::ConversationListListener {
  public:
    void AboutToAddUser(std::size_t) override {}
    void UserAdded(std::size_t) override {}
    void UserChanged(std::size_t) override { ++changes; }
    void AboutToClear() override {}
    void Cleared() override {}
    std::int64_t changes = 0;
};

std::vector<std::string> Nicks() {
    std::vector<std::string> nicks;
    for (int n = 0; n < kUsers; ++n)
        nicks.push_back("user" + std::to_string(n));
    return nicks;
}

// range(0): 1 with the list following the handler, 0 without it.
void ReceivedLineWithThousandUsers(benchmark::State& state) {
    benchsupport::Application();
    benchsupport::RobotFolder robot;
    testsupport::ManualClock clock;
    QuietHost host;
    app::Conversation conversation{robot.state, host, robot.settings, clock.Timers()};
    app::ConversationList list{clock.Ticks(), [](std::int64_t) { return std::string("12:00:00"); }};
    CountingListener listener;
    list.SetListener(&listener);
    if (state.range(0) == 1)
        conversation.SetObserver(&list);
    const std::vector<std::string> nicks = Nicks();
    irc::TIdIRCUser user;
    std::size_t next = 0;
    int topic = 3;
    for (auto _ : state) {
        user.Nick = nicks[next];
        conversation.HandleReceivedLine(
            &user, "PRIVMSG", "Parlomat :tell me about word" + std::to_string(topic) + " other1");
        clock.Advance(0);  // no typing delay: the answer goes out now
        if (++next == nicks.size()) {
            next = 0;
            topic = topic == 100 ? 3 : topic + 1;
        }
    }
    if (host.sent != state.iterations())
        state.SkipWithError("not every message was answered");
    state.counters["users"] = static_cast<double>(state.range(0) == 1 ? list.Size() : 0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ReceivedLineWithThousandUsers)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The list alone: one message, its answer chosen with a trace, the answer sent.
void ListAloneWithThousandUsers(benchmark::State& state) {
    testsupport::ManualClock clock;
    app::ConversationList list{clock.Ticks(), [](std::int64_t) { return std::string("12:00:00"); }};
    CountingListener listener;
    list.SetListener(&listener);
    const std::vector<std::string> nicks = Nicks();
    engine::ReplyTrace trace;
    trace.candidates = {6, 6};
    trace.kept = {6, 6};
    trace.candidatePatterns = {"how*old*are*you", "how*old"};
    trace.shadowed = {"how*are*you"};
    trace.group = 6;
    trace.alternative = "6";
    trace.lists = {6};
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& nick = nicks[next];
        list.MessageReceived(nick, "how old are you", false);
        list.AnswerChosen(nick, "how old are you", "Old enough to know better.", trace, 0);
        list.AnswerDone(nick, true);
        if (++next == nicks.size())
            next = 0;
    }
    state.counters["users"] = static_cast<double>(list.Size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ListAloneWithThousandUsers)->Unit(benchmark::kMicrosecond);

}  // namespace
