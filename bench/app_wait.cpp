// Processor cost of waiting. A typing delay of two seconds should leave the processor free:
// WaitCpuShare reports the process's processor time as a share of one core over a wait, once
// with an idle queue and once with a timer that posts fifty events a second. WaitingAnswers
// holds many answers in their typing delay at once, one user each, and reports the same share
// over two seconds of waiting; with lines_per_s above 0 another thread hands over that many
// channel lines a second meanwhile, as the IRC reader hands over every received line, and the
// time from the hand-over to its return is reported: compare 0 and 1000 answers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "app/conversation.h"
#include "app/waitwithmessages.h"
#include "bench/robotfolder.h"
#include "irc/handover.h"

namespace {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void WaitCpuShare(benchmark::State& state) {
    benchsupport::Application();
    const auto milliseconds = static_cast<std::int32_t>(state.range(0));
    QTimer busy;
    int serviced = 0;
    QObject::connect(&busy, &QTimer::timeout, [&serviced] { ++serviced; });
    if (state.range(1) > 0) {
        busy.start(static_cast<int>(1000 / state.range(1)));
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        app::WaitWithMessages(milliseconds);
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    state.counters["events_serviced"] = serviced;
}

BENCHMARK(WaitCpuShare)
    ->ArgNames({"wait_ms", "events_per_s"})
    ->Args({2000, 0})
    ->Args({2000, 50})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

class CountingHost : public app::ConversationHost {
  public:
    void AppendMemoLine(const std::string&) override { ++memoLines; }
    bool IsConnected() const override { return true; }
    void SendPrivMsg(const std::string&, const std::string&, const std::string&) override {
        ++sent;
    }
    void JoinChannel(const std::string&, const std::string&) override {}
    std::string ChannelPrefixes() const override { return "#&"; }
    int memoLines = 0;
    int sent = 0;
};

void WaitingAnswers(benchmark::State& state) {
    benchsupport::Application();
    const auto waiting = static_cast<int>(state.range(0));
    const auto linesPerSecond = state.range(1);
    benchsupport::RobotFolder folder;
    // Long enough that no answer comes due while the waiting is measured.
    folder.Set(profiles::Setting::CharTime, "100000");
    CountingHost host;
    app::Conversation conversation(folder.state, host, folder.settings);
    for (int u = 0; u < waiting; ++u) {
        irc::TIdIRCUser user;
        user.Nick = "user" + std::to_string(u);
        conversation.HandleReceivedLine(&user, "PRIVMSG", "Parlomat :word7 other3");
    }
    if (conversation.WaitingAnswers() != static_cast<std::size_t>(waiting)) {
        state.SkipWithError("the answers are not waiting");
        return;
    }

    // A stand-in for the reader: channel lines, each handed over and waited for.
    const auto handOver = irc::MakeMainThreadHandOver();
    irc::TIdIRCUser speaker;
    speaker.Nick = "bob";
    std::atomic<bool> reading{linesPerSecond > 0};
    std::atomic<bool> readerDone{false};
    std::vector<double> handOverMs;
    std::thread reader([&] {
        while (reading) {
            const auto start = std::chrono::steady_clock::now();
            handOver->Run([&] {
                conversation.HandleReceivedLine(&speaker, "PRIVMSG", "#room :just talking");
            });
            handOverMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / linesPerSecond));
        }
        readerDone = true;
    });

    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        app::WaitWithMessages(2000);
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    reading = false;
    while (!readerDone) {
        QCoreApplication::processEvents();  // a hand-over may be in flight
    }
    reader.join();

    std::sort(handOverMs.begin(), handOverMs.end());
    double sum = 0;
    for (double ms : handOverMs) {
        sum += ms;
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    state.counters["lines_handed_over"] = static_cast<double>(handOverMs.size());
    state.counters["line_ms_mean"] = handOverMs.empty() ? 0 : sum / handOverMs.size();
    state.counters["line_ms_max"] = handOverMs.empty() ? 0 : handOverMs.back();
    if (host.sent != 0) {
        state.SkipWithError("an answer came due during the measurement");
    }
}

BENCHMARK(WaitingAnswers)
    ->ArgNames({"answers", "lines_per_s"})
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({0, 50})
    ->Args({1000, 50})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
