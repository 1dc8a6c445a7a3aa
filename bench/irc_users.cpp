// The user table with 10 000 users in it: holding and letting go of a known user (as for every
// line he sends), and of an unknown one (created and destroyed again, as for a user known only
// from the line in hand). Reports operations per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "irc/users.h"

namespace {

constexpr int TableSize = 10000;

std::vector<std::string> FilledTable(irc::TIdIRCUsers& users) {
    std::vector<std::string> nicks;
    for (int i = 0; i < TableSize; ++i) {
        nicks.push_back("User" + std::to_string(i));
        users.Acquire(nicks.back(), "~u@host-" + std::to_string(i) + ".example.net");
    }
    return nicks;
}

void BM_UsersAcquireReleaseKnown(benchmark::State& state) {
    irc::TIdIRCUsers users;
    const std::vector<std::string> nicks = FilledTable(users);
    // Spread over the table, spelled in another case as servers may send it.
    std::vector<std::string> asked;
    for (int i = 0; i < 64; ++i) {
        std::string nick = nicks[static_cast<std::size_t>((i * 7919) % TableSize)];
        nick[0] = 'u';
        asked.push_back(nick);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        irc::TIdIRCUser* user = users.Acquire(asked[next], "");
        users.Release(user);
        next = (next + 1) % asked.size();
    }
    if (users.Count() != TableSize)
        state.SkipWithError("the table changed size");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UsersAcquireReleaseKnown);

void BM_UsersAcquireReleaseUnknown(benchmark::State& state) {
    irc::TIdIRCUsers users;
    FilledTable(users);
    for (auto _ : state) {
        irc::TIdIRCUser* user = users.Acquire("Stranger", "~s@elsewhere.example.net");
        users.Release(user);
    }
    if (users.Count() != TableSize)
        state.SkipWithError("the table changed size");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UsersAcquireReleaseUnknown);

}  // namespace
