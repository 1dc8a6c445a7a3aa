// The connection and lag texts of the status line.
#include "app/connectionstatus.h"

#include <gtest/gtest.h>

namespace {

// TLS and account count once the state is stOnline: the registering row already has "TLSv1.3" and
// still reads as connecting, and a connection being closed reads "Offline" like a lost one. An
// empty TLS text gives "no TLS", and an empty account leaves the login part out.
TEST(ConnectionStatusText, names_the_state_the_tls_and_the_account) {
    struct Case {
        const char* name;
        app::ConnectionFacts facts;
        const char* text;
    };
    const Case cases[] = {
        {"offline", {irc::stDisconnected, "irc.example", "", ""}, "Offline"},
        {"closing", {irc::stDisconnecting, "irc.example", "", ""}, "Offline"},
        {"connecting", {irc::stConnecting, "irc.example", "", ""}, "Connecting to irc.example"},
        {"registering",
         {irc::stRegistering, "irc.example", "TLSv1.3", ""},
         "Connecting to irc.example"},
        {"online in plain text", {irc::stOnline, "irc.example", "", ""}, "Online (no TLS)"},
        {"online with TLS", {irc::stOnline, "irc.example", "TLSv1.3", ""}, "Online (TLSv1.3)"},
        {"online with TLS and an account",
         {irc::stOnline, "irc.example", "TLSv1.2", "robotacc"},
         "Online (TLSv1.2, logged in as robotacc)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::ConnectionStatusText(c.facts), c.text);
    }
}

// The lag is given in milliseconds and cut, not rounded: 1239 gives 1.23 although 1.24 is nearer.
// Seconds do not turn into minutes, so 61005 reads 61.00.
TEST(LagText, shows_seconds_with_two_decimals_or_a_question_mark) {
    struct Case {
        const char* name;
        // An unset value means there is no measurement yet, which must stay apart from a measured
        // 0 ms.
        std::optional<std::uint32_t> lag;
        const char* text;
    };
    const Case cases[] = {
        {"not measured", std::nullopt, "Lag ?"},  {"none", 0u, "Lag 0.00 s"},
        {"a quarter second", 250u, "Lag 0.25 s"}, {"rounded down", 1239u, "Lag 1.23 s"},
        {"long", 61005u, "Lag 61.00 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::LagText(c.lag), c.text);
    }
}

}  // namespace
