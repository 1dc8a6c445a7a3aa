// The keyed user and member lookups against the plain scans they replace: two clients, one with
// each kind of lookup, take the same generated traffic (joins, parts, kicks, nick changes with
// case-only changes and clashes, quits across channels, names lists with marks and repeated
// names, netsplits, mode and message lines), and after every line their whole tables and the
// events they raised must be the same.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "tests/irc/inboundfixture.h"

namespace {

using irc::Lookup;
using irc::TIdIRC;

// Everything the tables show, in table order, one text per record.
std::vector<std::string> Tables(const TIdIRC& client) {
    std::vector<std::string> out;
    for (int i = 0; i < client.Users.Count(); ++i) {
        const irc::TIdIRCUser* user = client.Users.At(i);
        out.push_back("user " + user->Nick + "|" + user->Address + "|" + user->Reason + "|" +
                      std::to_string(user->RefCount));
    }
    for (int i = 0; i < client.Channels.Count(); ++i) {
        const irc::TIdIRCChannel* channel = client.Channels.At(i);
        std::string text = "channel " + channel->Name + "|" + channel->Topic + "|" +
                           std::to_string(channel->Modes) + "|" + std::to_string(channel->Limit) +
                           "|" + channel->Key + "|" + (channel->Active ? "active" : "inactive") +
                           "|" + std::to_string(channel->LeaveReason) + "|";
        for (std::size_t m = 0; m < channel->Members.size(); ++m) {
            text +=
                " " + channel->Members[m].Nick + ":" + std::to_string(channel->Members[m].Flags);
        }
        out.push_back(text);
    }
    return out;
}

// Lines a server might send to a robot in a few channels. The people are a fixed crowd whose
// nicks change as the lines say; nothing keeps the lines consistent with each other (a quit may
// come from somebody in no channel), since the client must take any line.
class Traffic {
  public:
    Traffic(unsigned seed, int crowd) : random_(seed) {
        static const char* const stems[] = {"ann",
                                            "bob",
                                            "\xC9lise",
                                            "\x8A"
                                            "arka",
                                            "dave",
                                            "eve",
                                            "Zo\xEB",
                                            "max"};
        for (int i = 0; i < crowd; ++i)
            nicks_.push_back(std::string(stems[i % 8]) + (i < 8 ? "" : std::to_string(i / 8)));
    }

    std::string Next() {
        if (pending_.empty())
            MakeMore();
        std::string line = std::move(pending_.front());
        pending_.pop_front();
        return line;
    }

  private:
    std::size_t Draw(std::size_t n) {
        return static_cast<std::size_t>(random_() % static_cast<unsigned>(n));
    }
    bool Chance(int percent) { return static_cast<int>(Draw(100)) < percent; }

    // The text in a random letter case, as servers pass on what users typed.
    std::string AnyCase(const std::string& text) {
        std::string out = text;
        for (char& c : out) {
            const auto byte = static_cast<unsigned char>(c);
            if (!Chance(40))
                continue;
            if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7))
                c = static_cast<char>(byte - 0x20);
            else if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
                c = static_cast<char>(byte + 0x20);
            else if (byte == 0x8A)
                c = static_cast<char>(0x9A);
        }
        return out;
    }

    std::string& Someone() { return nicks_[Draw(nicks_.size())]; }
    std::string Channel() { return AnyCase(kChannels[Draw(4)]); }
    std::string From(const std::string& nick) {
        return ":" + AnyCase(nick) + "!~" + nick + "@host" + std::to_string(Draw(3)) + " ";
    }

    // One names entry: a nick with the marks servers put before (and sometimes after) it.
    std::string Entry() {
        static const char* const marks[] = {"", "", "", "@", "+", "@+"};
        std::string entry = marks[Draw(6)] + AnyCase(Someone());
        if (entry.front() == '@' && Chance(10))
            entry += '+';
        return entry;
    }

    void MakeMore() {
        const std::size_t kind = Draw(100);
        if (kind < 4) {
            // Our own join, its names list (names repeated within and across lines, doubled
            // and trailing blanks) and its end.
            const std::string channel = Channel();
            pending_.push_back(":Parlomat!~p@robot JOIN " + channel);
            const std::size_t lines = 1 + Draw(3);
            for (std::size_t l = 0; l < lines; ++l) {
                std::string names = ":srv 353 Parlomat = " + channel + " :";
                const std::size_t count = 1 + Draw(nicks_.size());
                for (std::size_t e = 0; e < count; ++e)
                    names += Entry() + (Chance(5) ? "  " : " ");
                pending_.push_back(names);
            }
            pending_.push_back(":srv 366 Parlomat " + channel + " :End of /NAMES list.");
        } else if (kind < 6) {
            // A netsplit: a good part of the crowd quits in one burst, and comes back.
            const std::size_t count = nicks_.size() / 2 + Draw(nicks_.size() / 2 + 1);
            std::vector<std::string> gone;
            for (std::size_t q = 0; q < count; ++q) {
                gone.push_back(Someone());
                pending_.push_back(From(gone.back()) + "QUIT :hub.net leaf.net");
            }
            for (const std::string& nick : gone) {
                if (Chance(60))
                    pending_.push_back(From(nick) + "JOIN " + Channel());
            }
        } else if (kind < 18) {
            pending_.push_back(From(Someone()) + "JOIN " + Channel());
        } else if (kind < 25) {
            pending_.push_back(From(Someone()) + "PART " + Channel() + " :bye");
        } else if (kind < 29) {
            pending_.push_back(From(Someone()) + "KICK " + Channel() + " " + AnyCase(Someone()) +
                               " :out");
        } else if (kind < 35) {
            pending_.push_back(From(Someone()) + "QUIT :Client Quit");
        } else if (kind < 45) {
            // Nick changes: to a new nick, to the same nick in other letters, or onto a nick
            // somebody else has.
            std::string& nick = Someone();
            const std::size_t how = Draw(3);
            const std::string fresh = how == 0   ? "new" + std::to_string(serial_++)
                                      : how == 1 ? AnyCase(nick)
                                                 : AnyCase(Someone());
            pending_.push_back(From(nick) + "NICK :" + fresh);
            nick = fresh;
        } else if (kind < 52) {
            pending_.push_back(From(Someone()) + "MODE " + Channel() + " +o-v+v-o " +
                               AnyCase(Someone()) + " " + AnyCase(Someone()) + " " +
                               AnyCase(Someone()) + " " + AnyCase(Someone()));
        } else if (kind < 54) {
            pending_.push_back(From(Someone()) + "TOPIC " + Channel() + " :news " +
                               std::to_string(serial_++));
        } else if (kind < 55) {
            // Our own leaving, by part or kick; the next join of ours makes a fresh record.
            pending_.push_back(Chance(50) ? ":Parlomat!~p@robot PART " + Channel() + " :later"
                                          : From(Someone()) + "KICK " + Channel() + " parlomat");
        } else if (kind < 60) {
            pending_.push_back(":srv 301 Parlomat " + AnyCase(Someone()) + " :away for lunch");
        } else if (kind < 85) {
            pending_.push_back(From(Someone()) + "PRIVMSG " + Channel() + " :hello all");
        } else {
            pending_.push_back(From(Someone()) + "PRIVMSG Parlomat :hello you");
        }
    }

    static constexpr const char* kChannels[] = {"#room", "#Hall", "#caf\xE9", "&local"};

    std::mt19937 random_;
    std::vector<std::string> nicks_;
    std::deque<std::string> pending_;
    int serial_ = 0;
};

// A robot client as the tests feed it: nick Parlomat, every event logged; without channel
// updates, as the robot itself runs, when asked.
struct Robot {
    explicit Robot(Lookup lookup, bool channelUpdates = true) {
        client.CurrentNick = "Parlomat";
        client.Users.SetLookup(lookup);
        client.Channels.SetLookup(lookup);
        events.Bind(client);
        events.logRaw = true;
        if (!channelUpdates)
            client.Events.OnChannelUpdate = nullptr;
    }
    void Line(const std::string& line) {
        client.WorkingLine = line;
        client.DispatchLine();
    }
    TIdIRC client;
    inboundtest::EventLog events;
};

TEST(TableLookups, keyed_tables_match_the_plain_scans_line_by_line_on_generated_traffic) {
    struct Case {
        const char* name;
        unsigned seed;
        int crowd;
        int lines;
    } cases[] = {
        {"a small crowd, so names clash all the time", 1, 12, 6000},
        {"a middle crowd", 2, 60, 6000},
        {"a big crowd whose netsplits leave many holes", 3, 400, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Traffic traffic(c.seed, c.crowd);
        Robot keyed(Lookup::Keyed);
        Robot scan(Lookup::Scan);
        Robot unwatched(Lookup::Keyed, false);  // no handler asks for member positions
        std::size_t mostMembers = 0;
        for (int n = 0; n < c.lines; ++n) {
            const std::string line = traffic.Next();
            keyed.Line(line);
            scan.Line(line);
            unwatched.Line(line);
            ASSERT_EQ(keyed.events.Take(), scan.events.Take()) << "line " << n << ": " << line;
            unwatched.events.Take();
            const auto tables = Tables(keyed.client);
            ASSERT_EQ(tables, Tables(scan.client)) << "line " << n << ": " << line;
            ASSERT_EQ(tables, Tables(unwatched.client)) << "line " << n << ": " << line;
            for (int i = 0; i < keyed.client.Channels.Count(); ++i)
                mostMembers = std::max(mostMembers, keyed.client.Channels.At(i)->Members.size());
        }
        // The traffic did what it is for: channels filled up and users came and went.
        EXPECT_GT(mostMembers, static_cast<std::size_t>(c.crowd) / 3);
    }
}

}  // namespace
