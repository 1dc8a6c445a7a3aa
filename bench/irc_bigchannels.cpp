// The inbound path where the tables are big: a robot sitting in 20 busy channels of 700 to 1,600
// members. Received lines go through ParseLine and DispatchLine with the real tables and events,
// OnRaw bound to an empty handler as the robot binds its own.
//
// - BigChannelStream: a generated stream of about a million lines (names lists on joining,
//   channel and private messages, notices, joins, parts, kicks, quits, nick changes, operator
//   and voice modes, pings, and a netsplit of 300 quits with the rejoins after it). Reports
//   lines per second.
// - JoinOf5000Names: our join to a channel of 5,000 names, names list included.
// - NetsplitOf1000: 1,000 quits in a row from users who sit in many of 20 channels of 1,600.
// - TablesOf20x1600: the memory that 20 channels of 1,600 members take.
// Each runs with the keyed lookups (argument 0) and with the plain scans (argument 1) that the
// keyed ones replaced, to show what the index buys.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "irc/idirc.h"

namespace {

using irc::Lookup;

constexpr int kChannels = 20;
constexpr int kCrowd = 2000;   // everybody who is in one of the channels
constexpr int kTalkers = 800;  // the ones who talk, come and go

Lookup LookupOf(const benchmark::State& state) {
    return state.range(0) == 0 ? Lookup::Keyed : Lookup::Scan;
}

// The lines of a stream, held in one buffer.
class Lines {
  public:
    void Add(std::string_view line) {
        ends_.push_back(bytes_.size() + line.size());
        bytes_.append(line);
    }
    std::size_t Count() const { return ends_.size(); }
    template <typename Use>
    void ForEach(Use use) const {
        std::size_t start = 0;
        for (const std::size_t end : ends_) {
            use(std::string_view(bytes_).substr(start, end - start));
            start = end;
        }
    }

  private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

std::unique_ptr<irc::TIdIRC> Robot(Lookup lookup) {
    auto client = std::make_unique<irc::TIdIRC>();
    client->CurrentNick = "Parlomat";
    client->Users.SetLookup(lookup);
    client->Channels.SetLookup(lookup);
    client->Events.OnRaw = [](irc::TIdIRC&, irc::TIdIRCUser*, const std::string&,
                              const std::string&, bool&) {};
    return client;
}

void Feed(irc::TIdIRC& client, const Lines& lines) {
    lines.ForEach([&](std::string_view line) {
        client.WorkingLine.assign(line);
        client.DispatchLine();
    });
}

std::string ChannelName(int c) {
    return "#channel" + std::to_string(c);
}

// Our join of a channel: the JOIN, the names list as the server cuts it into lines of at most
// 512 characters, and its end. About one in twenty is an operator, one in ten voiced.
void AddJoin(Lines& lines, const std::string& channel, const std::vector<std::string>& names) {
    lines.Add(":Parlomat!~parlo@robot.example.org JOIN " + channel);
    const std::string head = ":irc.example.net 353 Parlomat = " + channel + " :";
    std::string line = head;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string entry = (i % 20 == 3 ? "@" : i % 10 == 7 ? "+" : "") + names[i];
        if (line.size() + entry.size() + 1 > 510) {
            lines.Add(line);
            line = head;
        }
        if (line.size() > head.size())
            line += ' ';
        line += entry;
    }
    lines.Add(line);
    lines.Add(":irc.example.net 366 Parlomat " + channel + " :End of /NAMES list.");
}

std::vector<std::string> Crowd(int count) {
    static const char* const stems[] = {
        "alice", "bob",  "carol",  "dave",  "erin",   "frank", "grace", "heidi",  "ivan", "judy",
        "mallo", "niaj", "olivia", "peggy", "rupert", "sybil", "trent", "victor", "walt", "zoe"};
    std::vector<std::string> nicks;
    for (int i = 0; i < count; ++i)
        nicks.push_back(std::string(stems[i % 20]) + "_" + std::to_string(i / 20));
    return nicks;
}

// Who is in which channel while the stream is made, so that parts, kicks and quits name members
// and joins name people from outside.
class Stream {
  public:
    explicit Stream(std::size_t wanted) : random_(20261214), nicks_(Crowd(kCrowd)) {
        where_.assign(kCrowd, 0);
        members_.resize(kChannels);
        for (int c = 0; c < kChannels; ++c) {
            const int size = 700 + 900 * c / (kChannels - 1);
            std::vector<int> everybody(kCrowd);
            for (int i = 0; i < kCrowd; ++i)
                everybody[static_cast<std::size_t>(i)] = i;
            std::shuffle(everybody.begin(), everybody.end(), random_);
            everybody.resize(static_cast<std::size_t>(size));
            std::vector<std::string> names;
            for (const int person : everybody) {
                Enter(person, c);
                names.push_back(nicks_[static_cast<std::size_t>(person)]);
            }
            AddJoin(lines_, ChannelName(c), names);
        }
        const std::size_t splitAt = wanted / 2;
        while (lines_.Count() < wanted) {
            if (lines_.Count() >= splitAt && !split_)
                Netsplit(300);
            Step();
        }
    }
    const Lines& Result() const { return lines_; }

  private:
    std::size_t Draw(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
    int Talker() { return static_cast<int>(Draw(kTalkers)); }

    std::string From(int person) {
        const std::string& nick = nicks_[static_cast<std::size_t>(person)];
        return ":" + nick + "!~" + nick + "@user-" + std::to_string(person % 97) + ".example.org ";
    }
    bool In(int person, int c) const {
        return (where_[static_cast<std::size_t>(person)] >> c) & 1u;
    }
    void Enter(int person, int c) {
        where_[static_cast<std::size_t>(person)] |= 1u << c;
        members_[static_cast<std::size_t>(c)].push_back(person);
    }
    void Leave(int person, int c) {
        where_[static_cast<std::size_t>(person)] &= ~(1u << c);
        auto& list = members_[static_cast<std::size_t>(c)];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == person) {
                list[i] = list.back();
                list.pop_back();
                break;
            }
        }
    }
    // A channel the talker is in, or -1.
    int ChannelOf(int person) {
        const std::uint32_t bits = where_[static_cast<std::size_t>(person)];
        if (bits == 0)
            return -1;
        for (;;) {
            const int c = static_cast<int>(Draw(kChannels));
            if ((bits >> c) & 1u)
                return c;
        }
    }
    void Quit(int person, const char* reason) {
        lines_.Add(From(person) + "QUIT :" + reason);
        for (int c = 0; c < kChannels; ++c) {
            if (In(person, c)) {
                Leave(person, c);
                away_.push_back({person, c});
            }
        }
    }

    void Netsplit(int count) {
        split_ = true;
        for (int i = 0; i < count; ++i) {
            const int person = kTalkers + i;  // people who stay silent otherwise
            Quit(person, "hub.example.net leaf.example.net");
        }
        for (int i = 0; i < 2000; ++i)
            Step();
        // The servers rejoin: everybody is back where they were.
        for (const auto& [person, c] : away_) {
            if (!In(person, c)) {
                lines_.Add(From(person) + "JOIN " + ChannelName(c));
                Enter(person, c);
            }
        }
        away_.clear();
    }

    void Step() {
        const int person = Talker();
        const int c = ChannelOf(person);
        const std::size_t kind = Draw(1000);
        if (c < 0 || kind < 40) {
            // Joins: back into a channel left before, or into a new one.
            int target = static_cast<int>(Draw(kChannels));
            if (!away_.empty() && Draw(2) == 0) {
                const auto [who, where] = away_.back();
                away_.pop_back();
                if (!In(who, where)) {
                    lines_.Add(From(who) + "JOIN " + ChannelName(where));
                    Enter(who, where);
                }
                return;
            }
            if (!In(person, target)) {
                lines_.Add(From(person) + "JOIN " + ChannelName(target));
                Enter(person, target);
            }
            return;
        }
        const std::string channel = ChannelName(c);
        if (kind < 80) {
            lines_.Add(From(person) + "PART " + channel + " :see you");
            Leave(person, c);
            away_.push_back({person, c});
        } else if (kind < 90) {
            Quit(person, "Client Quit");
        } else if (kind < 100) {
            // Nick changes, one in four only in letter case.
            std::string& nick = nicks_[static_cast<std::size_t>(person)];
            std::string fresh = nick;
            if (Draw(4) == 0)
                fresh[0] = static_cast<char>(fresh[0] ^ 0x20);
            else
                fresh = nick.substr(0, nick.find('|')) + "|" + std::to_string(serial_++);
            lines_.Add(From(person) + "NICK :" + fresh);
            nick = fresh;
        } else if (kind < 120) {
            const auto& list = members_[static_cast<std::size_t>(c)];
            const int target = list[Draw(list.size())];
            lines_.Add(From(person) + "MODE " + channel + (Draw(2) == 0 ? " +o " : " -v ") +
                       nicks_[static_cast<std::size_t>(target)]);
        } else if (kind < 124) {
            const auto& list = members_[static_cast<std::size_t>(c)];
            const int victim = list[Draw(list.size())];
            if (victim == person)
                return;
            lines_.Add(From(person) + "KICK " + channel + " " +
                       nicks_[static_cast<std::size_t>(victim)] + " :behave");
            Leave(victim, c);
            away_.push_back({victim, c});
        } else if (kind < 134) {
            lines_.Add("PING :irc.example.net");
        } else if (kind < 164) {
            lines_.Add(From(person) + "PRIVMSG Parlomat :hello there, are you a robot?");
        } else if (kind < 184) {
            lines_.Add(From(person) + "NOTICE " + channel + " :the meeting starts in ten minutes");
        } else {
            lines_.Add(From(person) + "PRIVMSG " + channel + " :" + kSayings[Draw(4)] +
                       std::to_string(serial_++));
        }
    }

    static constexpr const char* kSayings[] = {
        "well, that is what I said the other day, ", "has anyone tried the new release? ", "lol ",
        "I think the build on the second machine broke again, see log "};

    std::mt19937 random_;
    std::vector<std::string> nicks_;
    std::vector<std::uint32_t> where_;       // bit c: in channel c
    std::vector<std::vector<int>> members_;  // per channel, in no order
    std::vector<std::pair<int, int>> away_;  // (person, channel) left and not yet back
    Lines lines_;
    bool split_ = false;
    int serial_ = 0;
};

const Lines& MillionLines() {
    static const Lines lines = Stream(1000000).Result();
    return lines;
}

void BigChannelStream(benchmark::State& state) {
    const Lines& lines = MillionLines();
    std::int64_t handled = 0;
    std::size_t users = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto client = Robot(LookupOf(state));
        state.ResumeTiming();
        Feed(*client, lines);
        handled += static_cast<std::int64_t>(lines.Count());
        state.PauseTiming();
        users = static_cast<std::size_t>(client->Users.Count());
        client.reset();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(lines.Count());
    state.counters["users at end"] = static_cast<double>(users);
}
BENCHMARK(BigChannelStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void JoinOf5000Names(benchmark::State& state) {
    Lines lines;
    AddJoin(lines, "#huge", Crowd(5000));
    for (auto _ : state) {
        state.PauseTiming();
        auto client = Robot(LookupOf(state));
        state.ResumeTiming();
        Feed(*client, lines);
        state.PauseTiming();
        if (client->Channels.Find("#huge")->Members.size() != 5000)
            state.SkipWithError("the names list did not fill the channel");
        client.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines.Count());
}
BENCHMARK(JoinOf5000Names)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 20 channels of 1,600 members, each drawn from a crowd of 2,000, so that most users sit in most
// channels.
Lines TwentyFullChannels() {
    const std::vector<std::string> crowd = Crowd(kCrowd);
    std::mt19937 random(7);
    Lines lines;
    for (int c = 0; c < kChannels; ++c) {
        std::vector<std::string> names = crowd;
        std::shuffle(names.begin(), names.end(), random);
        names.resize(1600);
        AddJoin(lines, ChannelName(c), names);
    }
    return lines;
}

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0;
    std::size_t resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t HeapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The memory the tables take: the heap in use, and the resident memory, which only shows the
// growth when this runs first in a fresh process (memory given back to the allocator by an
// earlier benchmark is reused without growing it). Once only, for the same reason.
void TablesOf20x1600(benchmark::State& state) {
    const Lines joins = TwentyFullChannels();
    for (auto _ : state) {
        const std::size_t residentBefore = ResidentBytes();
        const std::size_t heapBefore = HeapBytes();
        auto client = Robot(LookupOf(state));
        Feed(*client, joins);
        const double heap = static_cast<double>(HeapBytes() - heapBefore);
        const double resident = static_cast<double>(ResidentBytes() - residentBefore);
        state.counters["heap MiB"] = heap / (1024.0 * 1024.0);
        state.counters["resident MiB"] = resident / (1024.0 * 1024.0);
        state.counters["heap bytes/member"] = heap / (kChannels * 1600.0);
        state.counters["users"] = client->Users.Count();
    }
}
BENCHMARK(TablesOf20x1600)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void NetsplitOf1000(benchmark::State& state) {
    const Lines joins = TwentyFullChannels();
    Lines quits;
    for (const std::string& nick : Crowd(1000))
        quits.Add(":" + nick + "!~u@host.example.org QUIT :hub.example.net leaf.example.net");
    for (auto _ : state) {
        state.PauseTiming();
        auto client = Robot(LookupOf(state));
        Feed(*client, joins);
        state.ResumeTiming();
        Feed(*client, quits);
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
    state.counters["quits/s"] = benchmark::Counter(static_cast<double>(state.iterations() * 1000),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(NetsplitOf1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
