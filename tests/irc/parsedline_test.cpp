// A received line as a value: the split into prefix, sender, command, content and parameters,
// the parameter accessors, the numeric value of the command, and the parse fields the client
// fills from the value for its owner.
#include "irc/parsedline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "irc/idirc.h"

namespace {

using irc::ParsedLine;
using irc::ParseLine;
using irc::TIdIRC;

// Builds "CMD p1 p2 ... pN". The numbered parameters let a test see from the last one kept where
// the split stopped. Callers also rely on "CMD " being four characters: substr(4) gives the
// content. A count of 0 gives "CMD" alone.
std::string Params(int count) {
    std::string line = "CMD";
    for (int i = 1; i <= count; ++i)
        line += " p" + std::to_string(i);
    return line;
}

// The expected value lists its fields in the order prefix, nick, address, command, content,
// parameters. An empty initializer therefore stands for a line that gives nothing at all.
struct SplitCase {
    const char* name;
    std::string line;
    ParsedLine want;
};

// Lines of every shape the split tells apart, with the value each gives.
const std::vector<SplitCase>& SplitCases() {
    // Built once on the first call and shared by the tests that run through it, so the reference
    // handed out stays valid. Rows worth knowing: without a blank there is no command, and the
    // whole line becomes content ("QUIT" gives the parameter "QUIT"). A colon starts the trailing
    // parameter only at the beginning of a parameter, so "a:b :c d" gives "a:b" and "c d". A
    // prefix without "!" is a server's: it fills the address and leaves the nick empty.
    static const std::vector<SplitCase> cases = {
        {"empty line", "", {}},
        {"a lone blank", " ", {}},
        {"a lone colon", ":", {"", "", "", "", ":", {""}}},
        {"server numeric",
         ":srv 376 Parlomat :End of MOTD",
         {"srv", "", "srv", "376", "Parlomat :End of MOTD", {"Parlomat", "End of MOTD"}}},
        {"no prefix", "PING :srv", {"", "", "", "PING", ":srv", {"srv"}}},
        {"user message",
         ":bob!id PRIVMSG Parlomat :hi you",
         {"bob!id", "bob", "id", "PRIVMSG", "Parlomat :hi you", {"Parlomat", "hi you"}}},
        {"colon inside the trailing text",
         ":bob!id PRIVMSG #room :a:b c",
         {"bob!id", "bob", "id", "PRIVMSG", "#room :a:b c", {"#room", "a:b c"}}},
        {"no blank at all", "QUIT", {"", "", "", "", "QUIT", {"QUIT"}}},
        {"a leading blank leaves the command empty",
         " PING x",
         {"", "", "", "", "PING x", {"PING", "x"}}},
        {"colon inside a middle parameter",
         ":bob!id CMD a:b :c d",
         {"bob!id", "bob", "id", "CMD", "a:b :c d", {"a:b", "c d"}}},
        {"prefix without blank", ":bob!id", {"", "", "", "", ":bob!id", {"bob!id"}}},
        {"empty prefix", ": PING x", {"", "", "", "PING", "x", {"x"}}},
        {"only the first ! divides the prefix",
         ":a!b!c X y",
         {"a!b!c", "a", "b!c", "X", "y", {"y"}}},
        {"empty nick before the !", ":!id X y", {"!id", "", "id", "X", "y", {"y"}}},
        {"double blank gives an empty parameter",
         "MODE #r +ov  x",
         {"", "", "", "MODE", "#r +ov  x", {"#r", "+ov", "", "x"}}},
        {"trailing blank gives no parameter", "JOIN #r ", {"", "", "", "JOIN", "#r ", {"#r"}}},
        {"empty trailing parameter", "PRIVMSG x :", {"", "", "", "PRIVMSG", "x :", {"x", ""}}},
    };
    return cases;
}

TEST(ParseLine, typical_lines_give_prefix_sender_command_content_and_parameters) {
    for (const auto& c : SplitCases()) {
        SCOPED_TRACE(c.name);
        // Compares the whole value at once, so a field filled by mistake fails the row just as a
        // missing one does.
        EXPECT_EQ(ParseLine(c.line), c.want);
    }
}

// The trailing parameter counts towards the 28 like the others: 27 middle ones and a trailing one
// pass, 28 and a trailing one do not. A blank at the end adds none. A discarded line still keeps
// its first 28 parameters.
TEST(ParseLine, a_line_with_more_than_28_parameters_is_discarded) {
    struct Case {
        const char* name;
        std::string line;
        bool discarded;
        std::string lastKept;
    } cases[] = {
        {"28 parameters", Params(28), false, "p28"},
        {"29 parameters", Params(29), true, "p28"},
        {"28 parameters and a trailing one", Params(27) + " :a b c", false, "a b c"},
        {"28 middle parameters and a trailing one", Params(28) + " :a b c", true, "p28"},
        {"28 parameters and a trailing blank", Params(28) + " ", false, "p28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedLine line = ParseLine(c.line);
        EXPECT_EQ(line.discarded, c.discarded);
        // Asserted rather than expected, because back() on the next line needs a parameter to be
        // there.
        ASSERT_EQ(line.params.size(), irc::kMaxParams);
        EXPECT_EQ(line.params.back(), c.lastKept);
    }
}

// The sizes follow from the cut. In the first row the content "bob :xxx..." is cut to 512, and
// "bob :" takes 5 of them, which leaves 507 for the text. In the last row "PRIVMSG bob :xxx..." is
// cut to 512 before the command is taken off: 512 - 8 = 504 for the content, and 499 for the text.
TEST(ParseLine, content_and_user_address_are_cut_to_512_characters) {
    const std::string longText(600, 'x');
    struct Case {
        const char* name;
        std::string line;
        std::size_t content, address, p2;
    } cases[] = {
        {"long trailing text", "PRIVMSG bob :" + longText, 512, 0, 512 - 5},
        {"long user address", ":bob!" + longText + " PRIVMSG bob :hi", 7, 512, 2},
        // After a prefix the rest is cut first, so the content loses the command as well.
        {"long line after a prefix", ":srv PRIVMSG bob :" + longText, 512 - 8, 3, 512 - 8 - 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedLine line = ParseLine(c.line);
        EXPECT_EQ(line.content.size(), c.content);
        EXPECT_EQ(line.address.size(), c.address);
        EXPECT_EQ(line.Param(2).size(), c.p2);
    }
}

// The limit of 512 holds for the address of a user, the part after the "!". A prefix without one
// goes into both prefix and address at its full 600 characters.
TEST(ParseLine, a_server_prefix_is_kept_whole_and_no_nick_is_taken) {
    const std::string server(600, 's');
    const ParsedLine line = ParseLine(":" + server + " 001 me :hi");
    EXPECT_EQ(line.nick, "");
    EXPECT_EQ(line.address, server);
    EXPECT_EQ(line.prefix, server);
}

// The value the client reuses from line to line must hold nothing of the line before.
TEST(ParseLine, a_reused_value_gives_what_a_fresh_split_gives) {
    // Beside the ordinary shapes the list gets a discarded line and one with an overlong prefix
    // and text. These leave the most behind in a reused value: the discarded mark, 28 parameters
    // and long strings.
    std::vector<std::string> lines;
    for (const auto& c : SplitCases())
        lines.push_back(c.line);
    lines.push_back(Params(29));
    lines.push_back(":" + std::string(600, 's') + " PRIVMSG bob :" + std::string(600, 'x'));
    ParsedLine reused;
    for (int round = 0; round < 2; ++round) {
        // Forwards, then backwards: every line follows both a shorter and a longer one.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The second round reads from the end: with n lines, i = 0 gives line n - 1. The value
            // is not reset between the rounds, so the last line is also split twice in a row.
            const std::string& text = round == 0 ? lines[i] : lines[lines.size() - 1 - i];
            // The longest line has more than 1200 characters; its first 40 are enough to recognise
            // it in a failure message.
            SCOPED_TRACE(text.substr(0, 40));
            irc::ParseLineInto(text, reused);
            EXPECT_EQ(reused, ParseLine(text));
        }
    }
}

// Param takes any number: 0, negative ones and those past the last parameter give an empty string
// instead of reading outside the list, so callers need no check of their own. An empty result
// therefore does not tell a missing parameter from an empty one.
TEST(ParsedLine, parameters_count_from_1_and_a_missing_one_is_empty) {
    const ParsedLine line = ParseLine(":bob!id KICK #room carol :out now");
    struct Case {
        const char* name;
        int n;
        const char* want;
    } cases[] = {
        {"before the first", 0, ""}, {"negative", -1, ""},       {"first", 1, "#room"},
        {"second", 2, "carol"},      {"trailing", 3, "out now"}, {"after the last", 4, ""},
        {"beyond any line", 29, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line.Param(c.n), c.want);
    }
}

// JoinParams puts one blank between the parameters from the given one on. "#r +ov  alice   bob"
// splits into "#r", "+ov", "", "alice", "", "", "bob", and joining from 2 gives "+ov alice bob".
// The parameter it starts from is kept even when empty, hence the leading blank in " +o alice".
// The colon of a trailing parameter is gone by then.
TEST(ParsedLine, joined_parameters_skip_the_empty_ones_after_the_first) {
    struct Case {
        const char* name;
        std::string line;
        int from;
        std::string want;
    } cases[] = {
        {"empty line", "", 2, ""},
        {"mode string alone", "MODE #r +nt", 2, "+nt"},
        {"mode string and its parameters", "MODE #r +o-v alice bob", 2, "+o-v alice bob"},
        {"doubled blanks", "MODE #r +ov  alice   bob", 2, "+ov alice bob"},
        {"a trailing parameter joins like the others", "MODE #r +k :a key", 2, "+k a key"},
        {"an empty first parameter stays", "MODE #r  +o alice", 2, " +o alice"},
        {"from the channel-mode reply's mode string", "324 me #r +lk 10 key", 3, "+lk 10 key"},
        {"from beyond the last", "MODE #r +o alice", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseLine(c.line).JoinParams(c.from), c.want);
    }
}

// Nine digits is the most that fits a signed 32-bit value whatever the digits are. The limit
// counts characters, not the value: 376 written with ten digits is refused because of its leading
// zeros. A command that is no numeric gives nullopt, not 0.
TEST(ParsedLine, a_numeric_is_one_to_nine_decimal_digits) {
    struct Case {
        const char* name;
        const char* line;
        std::optional<std::int32_t> want;
    } cases[] = {
        {"empty command", "QUIT", std::nullopt},
        {"named command", ":srv PRIVMSG x :y", std::nullopt},
        {"three digits", ":srv 001 me :hi", 1},
        {"one digit", ":srv 1 me :hi", 1},
        {"nine digits", ":srv 000000376 me :x", 376},
        {"the largest", ":srv 999999999 me :x", 999999999},
        {"ten digits", ":srv 0000000376 me :x", std::nullopt},
        {"signed", ":srv +376 me :x", std::nullopt},
        {"a letter after the digits", ":srv 376a me :x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseLine(c.line).Numeric(), c.want);
    }
}

// The owner and its events see the line in the client's parse fields.
struct SeenFields {
    // Copies, not references: the client overwrites its fields with the next line, and the
    // comparison happens after the handler has returned.
    std::string working, nick, address, command, content;
    std::vector<std::string> tokens;
    bool operator==(const SeenFields&) const = default;
};

// GoogleTest finds this by its name and calls it when a comparison fails. The quotes make empty
// token slots visible.
void PrintTo(const SeenFields& f, std::ostream* os) {
    *os << "{working '" << f.working << "', nick '" << f.nick << "', address '" << f.address
        << "', command '" << f.command << "', content '" << f.content << "', tokens";
    for (const auto& token : f.tokens)
        *os << " '" << token << "'";
    *os << "}";
}

SeenFields FieldsOf(const TIdIRC& client) {
    return {client.WorkingLine, client.SenderNick,  client.SenderAddress,
            client.LineCommand, client.LineContent, {client.Tokens.begin(), client.Tokens.end()}};
}

// The client has a fixed number of slots, and vectors of different length are never equal, so a
// short expectation is filled up with empty strings.
std::vector<std::string> Slots(std::vector<std::string> filled) {
    filled.resize(irc::TokenSlots);
    return filled;
}

// Slot 0 holds the prefix, slot 1 the command, and the parameters follow from slot 2. One client
// serves all rows and their order matters: the first fills every slot, so that a slot not emptied
// shows up in the shorter lines after it. WorkingLine is already empty when the handler runs.
TEST(ParseFields, the_raw_handler_sees_the_line_in_the_parse_fields) {
    TIdIRC client;
    SeenFields seen;
    client.Events.OnRaw = [&](TIdIRC& c, irc::TIdIRCUser*, const std::string&, const std::string&,
                              bool& suppress) {
        seen = FieldsOf(c);
        suppress = true;
    };
    std::vector<std::string> longLine;
    for (int i = 1; i <= 28; ++i)
        longLine.push_back("p" + std::to_string(i));
    longLine.insert(longLine.begin(), {"", "CMD"});
    struct Case {
        const char* name;
        std::string line;
        SeenFields want;
    } cases[] = {
        {"all 28 parameters", Params(28), {"", "", "", "CMD", Params(28).substr(4), longLine}},
        // The slots after the last parameter are emptied, the command sits in slot 1.
        {"a user line after a longer one",
         ":bob!id MODE #r  x",
         {"", "bob", "id", "MODE", "#r  x", Slots({"bob!id", "MODE", "#r", "", "x"})}},
        {"a server line",
         ":srv 376 Parlomat :End of MOTD",
         {"", "", "srv", "376", "Parlomat :End of MOTD",
          Slots({"srv", "376", "Parlomat", "End of MOTD"})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client.WorkingLine = c.line;
        client.DispatchLine();
        EXPECT_EQ(seen, c.want);
    }
}

// Slot 0 is the prefix and slot 1 the command, so the last slot holds parameter 28; the 29th finds
// no place.
TEST(ParseFields, a_discarded_line_fills_the_fields_and_raises_nothing) {
    TIdIRC client;
    bool raised = false;
    client.Events.OnRaw = [&](TIdIRC&, irc::TIdIRCUser*, const std::string&, const std::string&,
                              bool&) { raised = true; };
    client.WorkingLine = ":bob!id " + Params(29);
    client.DispatchLine();
    EXPECT_FALSE(raised);
    EXPECT_EQ(client.SenderNick, "bob");
    EXPECT_EQ(client.LineCommand, "CMD");
    EXPECT_EQ(client.Tokens[irc::TokenSlots - 1], "p28");
    EXPECT_EQ(client.WorkingLine, "");  // consumed by the split
}

// The first character alone decides: a blank before the "#" already makes it no channel name.
TEST(IsChannelName, four_marks_begin_a_channel_name) {
    struct Case {
        const char* name;
        const char* text;
        bool channel;
    } cases[] = {
        {"empty", "", false},
        {"hash", "#room", true},
        {"ampersand", "&local", true},
        {"plus", "+modeless", true},
        {"bang", "!ABCDEroom", true},
        {"nick", "bob", false},
        {"blank first", " #room", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TIdIRC::IsChannelName(c.text), c.channel);
    }
}

// The result is a position in the command table, or -1 for no match. The fixed numbers here make a
// reordered table fail. The whole word must match, so neither "privmsg" nor "PRIV" finds PRIVMSG.
TEST(LookupCommand, named_commands_are_found_by_exact_spelling) {
    struct Case {
        const char* name;
        const char* command;
        int index;
    } cases[] = {
        {"first", "PRIVMSG", 0},
        {"last", "TOPIC", 12},
        {"ping", "PING", 10},
        {"lower case", "privmsg", -1},
        {"numeric", "001", -1},
        {"empty", "", -1},
        {"prefix of a command", "PRIV", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TIdIRC::LookupCommand(c.command), c.index);
    }
}

}  // namespace
