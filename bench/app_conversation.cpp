// Cost of handling one received line in the conversation handler, without the network and with
// no typing delay: a private message (profile reads, memory file read and rewritten, reply, query
// and answer lines appended, the answer handed to the connection) and a channel line (profile
// read, memo line only). Rates are per second of wall time: the files cost waiting, not only
// processor time.
#include <benchmark/benchmark.h>

#include <string>

#include "app/conversation.h"
#include "app/userfiles.h"
#include "bench/robotfolder.h"
#include "tests/support/manualclock.h"

namespace {

class QuietHost : public app::ConversationHost {
  public:
    void AppendMemoLine(const std::string& line) override { lastMemo = line; }
    bool IsConnected() const override { return true; }
    void SendPrivMsg(const std::string&, const std::string& text, const std::string&) override {
        ++sent;
        repeated += text == "We talked about that already." ? 1 : 0;
    }
    void JoinChannel(const std::string&, const std::string&) override {}
    std::string ChannelPrefixes() const override { return "#&"; }
    std::string lastMemo;
    std::int64_t sent = 0;
    std::int64_t repeated = 0;
};

struct Robot : benchsupport::RobotFolder {
    // One user sends thousands of messages a second here: the flood rule would silence them.
    Robot() { Set(profiles::Setting::FloodMessages, "0"); }
    testsupport::ManualClock clock;
    QuietHost host;
    app::Conversation conversation{state, host, settings, clock.Timers()};
};

// Every other message asks about a topic the user has not had yet, the one after it repeats
// that topic: both paths of the reply are measured, in equal parts.
void PrivateMessage(benchmark::State& state) {
    benchsupport::Application();
    Robot robot;
    irc::TIdIRCUser user;
    user.Nick = "ann";
    int topic = 3;
    bool fresh = true;
    std::string content;
    for (auto _ : state) {
        if (fresh && topic > 100) {
            // Every topic is used up: the user starts again with an empty memory.
            state.PauseTiming();
            app::SaveUserMemory(robot.state.BaseDir, user.Nick, engine::UsedFlags{});
            topic = 3;
            state.ResumeTiming();
        }
        content = "Parlomat :tell me about word" + std::to_string(topic) + " and other7 please";
        robot.conversation.HandleReceivedLine(&user, "PRIVMSG", content);
        robot.clock.Advance(0);  // no typing delay: the answer goes out now
        if (!fresh) {
            ++topic;
        }
        fresh = !fresh;
    }
    if (robot.host.lastMemo != content || robot.host.sent != state.iterations()) {
        state.SkipWithError(("the handler failed: " + robot.host.lastMemo).c_str());
    }
    state.counters["repeated_share"] =
        static_cast<double>(robot.host.repeated) / static_cast<double>(robot.host.sent);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PrivateMessage)->UseRealTime()->Unit(benchmark::kMicrosecond);

void ChannelLine(benchmark::State& state) {
    benchsupport::Application();
    Robot robot;
    irc::TIdIRCUser user;
    user.Nick = "bob";
    const std::string content = "#Parlo-M4T :just talking in the channel";
    for (auto _ : state) {
        robot.conversation.HandleReceivedLine(&user, "PRIVMSG", content);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ChannelLine)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
