// The order of the nicks tried while registering, cut to the server's longest nick.
#include "irc/nickchoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using irc::NickChoice;

// Every nick asked for, starting from the nick, until the choice gives up.
std::vector<std::string> AllTries(const NickChoice& choice, const std::string& nick) {
    std::vector<std::string> tries{nick};
    while (tries.size() < 100) {
        const std::optional<std::string> next = choice.After(tries.back());
        if (!next)
            break;
        tries.push_back(*next);
    }
    return tries;
}

TEST(NickChoice, tries_the_alternative_then_underscores_then_digits_each_cut_to_the_length) {
    struct Case {
        const char* name;
        const char* nick;
        const char* altNick;
        std::size_t length;
        std::vector<std::string> tries;
    } cases[] = {
        {"short nick, length not said",
         "bot",
         "bot_",
         0,
         {"bot", "bot_", "bot__", "bot1", "bot2", "bot3", "bot4", "bot5", "bot6", "bot7", "bot8",
          "bot9"}},
        {"a nick that fills the default length is cut",
         "Parlomat9",
         "Parlomat9_",
         0,
         {"Parlomat9", "Parlomat9_", "Parloma__", "Parlomat1", "Parlomat2", "Parlomat3",
          "Parlomat4", "Parlomat5", "Parlomat6", "Parlomat7", "Parlomat8"}},
        {"the server's own length",
         "Parlomat",
         "Parlomat_",
         30,
         {"Parlomat", "Parlomat_", "Parlomat__", "Parlomat1", "Parlomat2", "Parlomat3", "Parlomat4",
          "Parlomat5", "Parlomat6", "Parlomat7", "Parlomat8", "Parlomat9"}},
        {"a cut that repeats an earlier nick leaves it out",
         "ab",
         "a__",
         3,
         {"ab", "a__", "ab1", "ab2", "ab3", "ab4", "ab5", "ab6", "ab7", "ab8", "ab9"}},
        {"a length of one keeps the suffix alone",
         "xyz",
         "xyz_",
         1,
         {"xyz", "xyz_", "__", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"empty nick", "", "_", 0, {"", "_", "__", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllTries(NickChoice(c.nick, c.altNick, c.length), c.nick), c.tries);
    }
}

TEST(NickChoice, a_nick_that_is_none_of_ours_and_the_last_one_give_up) {
    const NickChoice choice("bot", "bot_", 9);
    EXPECT_EQ(choice.After("bot9"), std::nullopt);
    EXPECT_EQ(choice.After("stranger"), std::nullopt);
    EXPECT_EQ(choice.After(""), std::nullopt);
    EXPECT_EQ(choice.After("BOT"), std::nullopt);  // the server's refusal names what we sent
}

// The alternative nick equal to the nick is what the operator asked for: it is asked again.
TEST(NickChoice, an_alternative_equal_to_the_nick_follows_the_nick) {
    const NickChoice choice("bot", "bot", 9);
    EXPECT_EQ(choice.After("bot"), "bot");
}

}  // namespace
