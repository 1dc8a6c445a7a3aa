// What "!join" may name: channel names of the server's prefixes, at most five at once.
#include "app/joincommand.h"

#include <gtest/gtest.h>

#include <ostream>

namespace app {
// Table rows feed DecideJoin comma-separated channels and keys with the server's prefix
// characters, and compare the decision that comes back. A row expects either targets or a refusal,
// not both: one bad name turns down the whole list, so nothing is joined in part. GoogleTest finds
// PrintTo by argument-dependent lookup in namespace app and uses it to spell out a decision when a
// comparison fails.
void PrintTo(const JoinDecision& d, std::ostream* out) {
    *out << "{";
    // The quotes keep an empty key visible in a failure message.
    for (const JoinTarget& t : d.targets)
        *out << "[" << t.channel << " key '" << t.key << "'] ";
    *out << "refusal '" << d.refusal << "'}";
}
}  // namespace app

namespace {

using app::DecideJoin;
using app::JoinDecision;

TEST(DecideJoin, channel_names_only_a_few_at_a_time) {
    struct Case {
        const char* name;
        const char* channels;
        // Keys pair with channels by position. In "k1,,k3" the empty middle field leaves "#b"
        // without a key, and missing fields at the end do the same; an empty field among the
        // channels is refused instead.
        const char* keys;
        const char* prefixes;
        // Targets come first, then the refusal, which is empty when the join is allowed.
        JoinDecision decision;
    } cases[] = {
        {"empty", "", "", "#&", {{}, "!join ignored: no channel named"}},
        {"one channel", "#a", "", "#&", {{{"#a", ""}}, ""}},
        {"with key", "#a", "k", "#&", {{{"#a", "k"}}, ""}},
        {"ampersand channel", "&local", "", "#&", {{{"&local", ""}}, ""}},
        {"zero parts every channel",
         "0",
         "",
         "#&",
         {{}, "!join ignored: \"0\" would part every channel"}},
        {"zero inside a list",
         "#a,0",
         "",
         "#&",
         {{}, "!join ignored: \"0\" would part every channel"}},
        {"word without prefix",
         "other",
         "",
         "#&",
         {{}, "!join ignored: \"other\" is no channel name (it must begin with one of \"#&\")"}},
        {"prefix the server does not have",
         "&local",
         "",
         "#",
         {{}, "!join ignored: \"&local\" is no channel name (it must begin with one of \"#\")"}},
        {"server with other prefixes", "!abc", "", "#!", {{{"!abc", ""}}, ""}},
        {"server without prefixes",
         "#a",
         "",
         "",
         {{}, "!join ignored: \"#a\" is no channel name (it must begin with one of \"\")"}},
        {"empty name in a list",
         "#a,,#b",
         "",
         "#&",
         {{}, "!join ignored: \"\" is no channel name (it must begin with one of \"#&\")"}},
        {"keys by position",
         "#a,#b,#c",
         "k1,,k3",
         "#&",
         {{{"#a", "k1"}, {"#b", ""}, {"#c", "k3"}}, ""}},
        {"fewer keys than channels", "#a,#b", "k1", "#&", {{{"#a", "k1"}, {"#b", ""}}, ""}},
        {"five names",
         "#1,#2,#3,#4,#5",
         "",
         "#&",
         {{{"#1", ""}, {"#2", ""}, {"#3", ""}, {"#4", ""}, {"#5", ""}}, ""}},
        {"seven names",
         "#1,#2,#3,#4,#5,#6,#7",
         "",
         "#&",
         {{}, "!join ignored: 7 channels, at most 5 in one !join"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideJoin(c.channels, c.keys, c.prefixes), c.decision);
    }
}

}  // namespace
