// The robot under load: many users talking to it at once on a real server, each waiting for its
// answer before the next message. Every message must get exactly one answer, every user's files
// must stay whole and in order, and the process must not grow with the number of messages. The
// throughput and latency figures are printed for information; only generous bounds are checked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/robot.h"
#include "app/userfiles.h"
#include "profiles/profilefile.h"
#include "tests/app/windowtesting.h"
#include "tests/integration/robotrig.h"
#include "tests/support/ngircd.h"

using namespace robottest;

namespace {

constexpr int kUsers = 20;
constexpr int kMessagesPerUser = 25;

// Resident memory of this process in kB, from /proc/self/status.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

std::string MessageFor(int index) {
    const std::string number = " number " + std::to_string(index);
    switch (index % 3) {
        case 0:
            return "hello" + number;
        case 1:
            return "how old are you" + number;
        default:
            return "something else" + number;
    }
}

struct UserRun {
    std::string nick;
    std::vector<std::string> answers;  // in the order received
    std::vector<double> latenciesMs;
    int robotMessages = 0;  // every PRIVMSG from the robot to this user, counted at the end
    std::string failure;
};

// One user: registers, then sends its messages one at a time, each after the previous answer.
void RunUser(int port, UserRun& run) {
    testsupport::IrcPeer peer(port);
    if (!peer.Connected() || !peer.Register(run.nick, 30s)) {
        run.failure = "could not register";
        return;
    }
    auto isAnswer = [&](const std::string& line) {
        return FromRobot(line) && TextOf(line, "PRIVMSG", run.nick).has_value();
    };
    for (int i = 0; i < kMessagesPerUser; ++i) {
        const auto start = Clock::now();
        peer.SendLine(std::string("PRIVMSG ") + kRobotNick + " :" + MessageFor(i));
        const auto line = peer.WaitForLine(isAnswer, 60s);
        if (!line) {
            run.failure = "no answer to message " + std::to_string(i);
            return;
        }
        run.latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        run.answers.push_back(*TextOf(*line, "PRIVMSG", run.nick));
    }
    // A second answer to any message would arrive by now.
    peer.WaitForLine(isAnswer, 500ms);
    run.robotMessages =
        static_cast<int>(std::count_if(peer.Received().begin(), peer.Received().end(), isAnswer));
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

// The same robot without a window, as a service runs it: nothing follows the conversations, the
// memo lines go nowhere. Its figures are what the window's are measured against.
class HeadlessRig {
  public:
    HeadlessRig() {
        testsupport::NgircdOptions options;
        options.motd = true;
        server_ = std::make_unique<testsupport::NgircdServer>(options);
        if (!server_->Started()) {
            failure_ = "ngircd: " + server_->Error();
            return;
        }
        folder_.WriteFile("KeyWords.PM2", kKeyWords);
        folder_.WriteFile("Answers.PM2", kAnswers);
        folder_.WriteFile("Reactions.PM2", kReactions);
        robot_.StartUp();
        state_.CurrentProfile = "bot";
        std::filesystem::create_directory(folder_ / "PROFILES");
        profiles::Profile profile(state_.BaseDir, "bot");
        profile.Write(profiles::Setting::Server, "127.0.0.1");
        profile.Write(profiles::Setting::Port, std::to_string(Port()));
        profile.Write(profiles::Setting::NickName, kRobotNick);
        profile.Write(profiles::Setting::CommandChannel, kCommandChannel);
        profile.Write(profiles::Setting::CharTime, "0");
        profile.Write(profiles::Setting::SendInterval, "0");
        profile.Write(profiles::Setting::FloodMessages, "0");
        try {
            robot_.GoOnline();
        } catch (const std::exception& error) {
            failure_ = std::string("going online failed: ") + error.what();
            return;
        }
        if (!PumpUntil([this] { return robot_.IRCClient.Channels.Find(kCommandChannel); }, 15s))
            failure_ = "the robot did not join its command channel";
    }
    ~HeadlessRig() { robot_.CloseRequest(); }

    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    int Port() const { return server_->Port(); }
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        QTimer wake;
        wake.start(2);
        const auto end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }
    std::string UserFile(const std::string& nick, const std::string& name) const {
        return app::UserDir(state_.BaseDir, nick) + "/" + name;
    }

  private:
    class QuietFrontEnd : public app::RobotFrontEnd {
      public:
        void AppendMemoLine(const std::string&) override {}
        void ClearMemo() override {}
        void EnableConnectionButtons(bool, bool) override {}
        void ShowErrorNote(const std::string&) override {}
    };

    windowtesting::WorkFolder folder_;
    std::unique_ptr<testsupport::NgircdServer> server_;
    app::AppState state_;
    QuietFrontEnd frontEnd_;
    app::Robot robot_{state_, frontEnd_};
    std::string failure_;
};

// One round of all users at once; returns the runs.
template <class Rig>
std::vector<UserRun> RunRound(Rig& rig, int round, double& seconds) {
    std::vector<UserRun> runs(kUsers);
    for (int u = 0; u < kUsers; ++u) {
        char nick[16];
        std::snprintf(nick, sizeof nick, "r%du%02d", round, u + 1);
        runs[static_cast<std::size_t>(u)].nick = nick;
    }
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (auto& run : runs) {
        threads.emplace_back([&, port = rig.Port()] {
            RunUser(port, run);
            ++finished;
        });
    }
    // The robot works on this thread: keep its event loop running while the users talk.
    const bool done = rig.PumpUntil([&] { return finished == kUsers; }, 300s);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_TRUE(done) << "the users did not finish in time";
    return runs;
}

// Twenty users talk to the robot at once for two rounds; prints the figures under the name.
template <class Rig>
void LoadRounds(Rig& rig, const char* name) {
    const long rssStart = ResidentKb();
    std::vector<double> latencies;
    std::vector<long> rssAfterRound;
    for (int round = 1; round <= 2; ++round) {
        double seconds = 0;
        const auto runs = RunRound(rig, round, seconds);
        rssAfterRound.push_back(ResidentKb());

        for (const auto& run : runs) {
            SCOPED_TRACE(run.nick);
            ASSERT_TRUE(run.failure.empty()) << run.failure;
            EXPECT_EQ(run.robotMessages, kMessagesPerUser) << "not exactly one answer per message";
            latencies.insert(latencies.end(), run.latenciesMs.begin(), run.latenciesMs.end());

            // Two lines per message, query then answer, in the order sent and received.
            const auto log = ReadLines(rig.UserFile(run.nick, run.nick + ".log"));
            ASSERT_EQ(log.size(), static_cast<std::size_t>(2 * kMessagesPerUser));
            for (int i = 0; i < kMessagesPerUser; ++i) {
                const auto at = static_cast<std::size_t>(2 * i);
                EXPECT_EQ(WithoutTime(log[at]), "<" + run.nick + "> " + MessageFor(i));
                EXPECT_EQ(WithoutTime(log[at + 1]),
                          std::string("<") + kRobotNick + "> " + run.answers[at / 2]);
            }

            const std::string memory = ReadBytes(rig.UserFile(run.nick, "memory.PM2"));
            ASSERT_EQ(memory.size(), 300u);
            for (std::size_t line = 0; line < 100; ++line) {
                const std::string text = memory.substr(line * 3, 3);
                EXPECT_TRUE(text == "0\r\n" || text == "1\r\n") << "line " << line + 1;
            }
            EXPECT_EQ(memory.substr(2 * 3, 3), "1\r\n");  // topic 3, "hello"
            EXPECT_EQ(memory.substr(3 * 3, 3), "1\r\n");  // topic 4, "how old are you"
        }

        const int messages = kUsers * kMessagesPerUser;
        std::printf(
            "[ load     ] %s round %d: %d messages from %d users in %.2f s: %.0f messages/s\n",
            name, round, messages, kUsers, seconds, messages / seconds);
    }
    std::printf(
        "[ load     ] %s reply latency over %zu messages: median %.2f ms, 99th percentile "
        "%.2f ms, max %.2f ms\n",
        name, latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.99),
        Percentile(latencies, 1.0));
    std::printf(
        "[ load     ] %s resident memory: %ld kB at start, %ld kB after round 1, %ld kB after "
        "round 2\n",
        name, rssStart, rssAfterRound[0], rssAfterRound[1]);

#if defined(__SANITIZE_ADDRESS__)
    // The address checker keeps freed memory in quarantine, so resident memory grows with the
    // work done and says nothing about leaks. The leak checker runs on this program in that
    // build, skipping only the caches the toolkit keeps until exit (tests/lsan-gui.supp).
    std::printf("[ load     ] %s memory bound not checked under the address checker\n", name);
#else
    // Generous: a leak per message would show as megabytes over 500 messages.
    EXPECT_LT(rssAfterRound[1] - rssAfterRound[0], 32 * 1024);
    EXPECT_LT(rssAfterRound[0] - rssStart, 64 * 1024);
#endif
}

}  // namespace

TEST(RobotLoad, twenty_users_get_one_answer_per_message_with_files_whole_and_memory_flat) {
    RobotRig rig;
    ASSERT_TRUE(rig.Ready()) << rig.Failure();
    LoadRounds(rig, "window");
}

TEST(RobotLoad, the_same_without_a_window) {
    HeadlessRig rig;
    ASSERT_TRUE(rig.Ready()) << rig.Failure();
    LoadRounds(rig, "headless");
}
