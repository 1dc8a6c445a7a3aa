// Cost of handling one received line in the conversation handler, without the network and with
// no typing delay: a private message (profile reads, memory file read and rewritten, reply, log
// appended) and a channel line (profile read, memo line only). The answer goes to a client that
// is not connected, so sending costs only its error report.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <string>

#include "app/conversation.h"
#include "profiles/profilefile.h"

namespace {

QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "bench_app_conversation";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

class QuietHost : public app::ConversationHost {
  public:
    void AppendMemoLine(const std::string& line) override { lastMemo = line; }
    void WaitWithMessages(std::int32_t) override {}
    irc::TIdIRC& Client() override { return client_; }
    std::string lastMemo;

  private:
    irc::TIdIRC client_;
};

// A base folder with a profile and a knowledge base of 100 groups of 10 patterns each.
struct Robot {
    Robot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parlo-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        state.BaseDir = dir + "/";
        state.CurrentProfile = "bot";
        std::filesystem::create_directory(state.BaseDir + "PROFILES");
        profiles::Profile profile(state.BaseDir, state.CurrentProfile);
        profile.Write(profiles::Setting::CharTime, "0");
        profile.Write(profiles::Setting::SaveUnknownReply, "FALSE");
        for (int g = 3; g <= 100; ++g) {
            for (int p = 0; p < 10; ++p) {
                state.Knowledge.AddKeyword(
                    g, "word" + std::to_string(g) + "*other" + std::to_string(p));
            }
            state.Knowledge.SetReaction(g, std::to_string(g));
            state.Knowledge.AddAnswer(g, "Answer number " + std::to_string(g) + ", [NAME].");
        }
        state.Knowledge.AddAnswer(1, "What do you mean?");
        state.Knowledge.AddAnswer(2, "We talked about that already.");
    }
    ~Robot() { std::filesystem::remove_all(dir); }

    std::string dir;
    app::AppState state;
    QuietHost host;
};

void PrivateMessage(benchmark::State& state) {
    Application();
    Robot robot;
    irc::TIdIRCUser user;
    user.Nick = "ann";
    const std::string content = "Parlomat :tell me about word42 and other7 please";
    for (auto _ : state) {
        app::HandleReceivedLine(robot.state, robot.host, &user, "PRIVMSG", content);
    }
    if (robot.host.lastMemo != content) {
        state.SkipWithError(("the handler failed: " + robot.host.lastMemo).c_str());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PrivateMessage)->Unit(benchmark::kMicrosecond);

void ChannelLine(benchmark::State& state) {
    Application();
    Robot robot;
    irc::TIdIRCUser user;
    user.Nick = "bob";
    const std::string content = "#Parlo-M4T :just talking in the channel";
    for (auto _ : state) {
        app::HandleReceivedLine(robot.state, robot.host, &user, "PRIVMSG", content);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ChannelLine)->Unit(benchmark::kMicrosecond);

}  // namespace
