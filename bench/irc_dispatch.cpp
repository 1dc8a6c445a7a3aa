// Throughput of the inbound side: received lines through ParseLine and DispatchLine, for a mix
// like a busy channel's traffic (channel and private messages, joins, parts, quits, names lists,
// operator and voice changes, server pings, message-of-the-day lines) with OnRaw bound to an
// empty handler, as the robot binds its own. Reports lines per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "irc/idirc.h"

namespace {

std::vector<std::string> Nicks(int count) {
    static const char* const stems[] = {"alice",   "bob",   "carol",  "dave",   "erin",
                                        "frank",   "grace", "heidi",  "ivan",   "judy",
                                        "mallory", "niaj",  "olivia", "peggy",  "rupert",
                                        "sybil",   "trent", "victor", "walter", "zoe"};
    std::vector<std::string> nicks;
    for (int i = 0; i < count; ++i) {
        nicks.push_back(std::string(stems[i % 20]) + (i < 20 ? "" : std::to_string(i / 20)));
    }
    return nicks;
}

// A names list as a server sends it: as many entries per line as fit into 512 characters.
std::vector<std::string> NamesLines(const std::vector<std::string>& nicks, int first, int count) {
    const std::string head = ":irc.example.net 353 Parlomat = #room :";
    std::vector<std::string> lines{head};
    for (int i = first; i < first + count; ++i) {
        const int mark = i % 7;
        const std::string entry = (mark == 0   ? "@"
                                   : mark == 1 ? "+"
                                               : "") +
                                  nicks[static_cast<std::size_t>(i)];
        if (lines.back().size() + entry.size() + 1 > 510)
            lines.push_back(head);
        if (lines.back().size() > head.size())
            lines.back() += ' ';
        lines.back() += entry;
    }
    return lines;
}

// One round of traffic; the tables look the same after every round, so rounds can repeat.
std::vector<std::string> TrafficRound(const std::vector<std::string>& nicks) {
    std::vector<std::string> lines;
    auto from = [&](int i) {
        const std::string& nick = nicks[static_cast<std::size_t>(i) % nicks.size()];
        return ":" + nick + "!~" + nick + "@user-" + std::to_string(i % 13) + ".example.org ";
    };
    for (const auto& names : NamesLines(nicks, 0, 100))
        lines.push_back(names);
    for (const auto& names : NamesLines(nicks, 40, 30))
        lines.push_back(names);
    lines.push_back(":irc.example.net 366 Parlomat #room :End of /NAMES list.");
    for (int i = 0; i < 160; ++i) {
        lines.push_back(from(i * 7) + "PRIVMSG #room :well, that is what I said the other day, " +
                        std::to_string(i));
        if (i % 8 == 0)
            lines.push_back(from(i * 3) + "PRIVMSG Parlomat :hello there, how are you?");
        if (i % 16 == 0) {
            const std::string guest = ":guest" + std::to_string(i) + "!~g@guest.example.com ";
            lines.push_back(guest + "JOIN #room");
            lines.push_back(guest + "PRIVMSG #room :hi all");
            lines.push_back(guest + (i % 32 == 0 ? "PART #room :bye" : "QUIT :Client Quit"));
        }
        if (i % 20 == 0) {
            lines.push_back(from(i) + "MODE #room +o-v " + nicks[(i + 3) % nicks.size()] + " " +
                            nicks[(i + 5) % nicks.size()]);
        }
        if (i % 40 == 0)
            lines.push_back("PING :irc.example.net");
        if (i % 10 == 0) {
            lines.push_back(":irc.example.net 372 Parlomat :- Be nice to each other and enjoy.");
        }
    }
    return lines;
}

// The robot as it runs: OnRaw bound to an empty handler, and in #room.
void JoinRoom(irc::TIdIRC& client) {
    client.CurrentNick = "Parlomat";
    client.Events.OnRaw = [](irc::TIdIRC&, irc::TIdIRCUser*, const std::string&, const std::string&,
                             bool&) {};
    client.WorkingLine = ":Parlomat!~p@robot.example.org JOIN #room";
    client.DispatchLine();
}

void DispatchMix(benchmark::State& state) {
    irc::TIdIRC client;
    JoinRoom(client);

    const auto lines = TrafficRound(Nicks(100));
    std::int64_t handled = 0;
    for (auto _ : state) {
        for (const auto& line : lines) {
            client.WorkingLine.assign(line);
            client.DispatchLine();
        }
        handled += static_cast<std::int64_t>(lines.size());
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
    state.counters["users"] = client.Users.Count();
    state.counters["lines/round"] = static_cast<double>(lines.size());
}
BENCHMARK(DispatchMix);

// The commonest line alone: a channel message from a member.
void DispatchChannelMessage(benchmark::State& state) {
    irc::TIdIRC client;
    JoinRoom(client);
    const auto nicks = Nicks(100);
    for (const auto& names : NamesLines(nicks, 0, 100)) {
        client.WorkingLine = names;
        client.DispatchLine();
    }
    const std::string line = ":" + nicks[50] + "!~x@user.example.org PRIVMSG #room :hello there";
    for (auto _ : state) {
        client.WorkingLine.assign(line);
        client.DispatchLine();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DispatchChannelMessage);

}  // namespace
