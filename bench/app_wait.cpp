// Processor cost of the message-servicing wait: a typing delay of two seconds should leave the
// processor free. Reports the process's processor time as a share of one core over the wait,
// once with an idle queue and once with a timer that posts fifty events a second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <ctime>

#include "app/waitwithmessages.h"

namespace {

QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "bench_app_wait";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void WaitCpuShare(benchmark::State& state) {
    Application();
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

}  // namespace
