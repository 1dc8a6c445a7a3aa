// The split of a received line into prefix, command, content and the 30 token slots.
#include <gtest/gtest.h>

#include <string>

#include "irc/idirc.h"

namespace {

using irc::TIdIRC;

// Feeds single lines to a client without any connection and compares the fields the split leaves
// behind. SplitOf stores the line, runs the split and gathers seven of the results into a Split,
// which the table of typical lines compares as a whole. The other split tests call it too, but
// read the client's own fields afterwards. Channel names and command lookup are checked at the end
// without splitting a line.
struct Split {
    std::string nick, address, command, content, slot0, p1, p2;
    bool operator==(const Split&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Split.
// It makes a failed comparison show the fields by name.
void PrintTo(const Split& s, std::ostream* os) {
    *os << "{nick '" << s.nick << "', address '" << s.address << "', command '" << s.command
        << "', content '" << s.content << "', slot0 '" << s.slot0 << "', P1 '" << s.p1 << "', P2 '"
        << s.p2 << "'}";
}

// The results stay in the client after the call, so callers can go on to read LineDiscarded or
// further slots.
Split SplitOf(TIdIRC& client, const std::string& line) {
    client.WorkingLine = line;
    client.SplitLine();
    // The order must match the fields of Split; all are strings, so a swap would still compile.
    // Slot 1 is left out because it holds the command.
    return {client.SenderNick, client.SenderAddress, client.LineCommand, client.LineContent,
            client.Tokens[0],  client.Tokens[2],     client.Tokens[3]};
}

// Params(2) gives "CMD p1 p2", with no prefix and no trailing colon.
std::string Params(int count) {
    std::string line = "CMD";
    for (int i = 1; i <= count; ++i)
        line += " p" + std::to_string(i);
    return line;
}

TEST(SplitLine, typical_lines_give_prefix_command_content_and_parameters) {
    struct Case {
        const char* name;
        std::string line;
        // Values run nick, address, command, content, slot0, P1, P2. A prefix without "!" goes
        // wholly into the address and leaves the nick empty. Content keeps the colon of the
        // trailing text while the slot drops it: "PING :srv" gives content ":srv" but P1 "srv".
        // Without a blank there is no command, so "QUIT" becomes the content and P1.
        Split want;
    } cases[] = {
        {"server numeric",
         ":srv 376 Parlomat :End of MOTD",
         {"", "srv", "376", "Parlomat :End of MOTD", "srv", "Parlomat", "End of MOTD"}},
        {"no prefix", "PING :srv", {"", "", "PING", ":srv", "", "srv", ""}},
        {"user message",
         ":bob!id PRIVMSG Parlomat :hi you",
         {"bob", "id", "PRIVMSG", "Parlomat :hi you", "bob!id", "Parlomat", "hi you"}},
        {"colon inside the trailing text",
         ":bob!id PRIVMSG #room :a:b c",
         {"bob", "id", "PRIVMSG", "#room :a:b c", "bob!id", "#room", "a:b c"}},
        {"no blank at all", "QUIT", {"", "", "", "QUIT", "", "QUIT", ""}},
        {"empty line", "", {"", "", "", "", "", "", ""}},
        {"a lone blank", " ", {"", "", "", "", "", "", ""}},
        {"colon inside a middle parameter",
         ":bob!id CMD a:b :c d",
         {"bob", "id", "CMD", "a:b :c d", "bob!id", "a:b", "c d"}},
        {"prefix without blank", ":bob!id", {"", "", "", ":bob!id", "", "bob!id", ""}},
        {"only the first ! divides the prefix",
         ":a!b!c X y",
         {"a", "b!c", "X", "y", "a!b!c", "y", ""}},
        {"empty nick before the !", ":!id X y", {"", "id", "X", "y", "!id", "y", ""}},
        {"double blank gives an empty parameter",
         "MODE #r +ov  x",
         {"", "", "MODE", "#r +ov  x", "", "#r", "+ov"}},
        {"trailing blank gives no parameter", "JOIN #r ", {"", "", "JOIN", "#r ", "", "#r", ""}},
        {"empty trailing parameter", "PRIVMSG x :", {"", "", "PRIVMSG", "x :", "", "x", ""}},
    };
    // One client takes all the cases in turn, so anything left from the line before would show:
    // the empty line comes right after "QUIT" and must clear its content and P1.
    TIdIRC client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitOf(client, c.line), c.want);
        EXPECT_FALSE(client.LineDiscarded);
    }
}

TEST(SplitLine, slots_after_the_last_parameter_are_emptied_and_the_command_sits_in_slot_1) {
    TIdIRC client;
    SplitOf(client, Params(28));
    // Parameter n sits in slot n + 1, after the prefix and the command, so p28 fills the last
    // slot, 29.
    EXPECT_EQ(client.Tokens[29], "p28");
    // The double blank makes an empty second parameter: "#r" goes to slot 2, nothing to slot 3 and
    // "x" to slot 4.
    SplitOf(client, ":bob!id MODE #r  x");
    EXPECT_EQ(client.Tokens[1], "MODE");
    EXPECT_EQ(client.Tokens[3], "");
    EXPECT_EQ(client.Tokens[4], "x");
    // Slot 5 held p4 from the earlier line, so this fails if the split writes only the slots it
    // needs.
    for (int slot = 5; slot < irc::TokenSlots; ++slot)
        EXPECT_EQ(client.Tokens[slot], "") << slot;
}

// The limit is the 30 slots less the two for prefix and command. Trailing text counts as one
// parameter however many blanks it has, so 27 and a trailing one fit, while 28 and a trailing one
// make 29. A blank at the end adds none.
TEST(SplitLine, a_line_with_more_than_28_parameters_is_discarded) {
    struct Case {
        const char* name;
        std::string line;
        bool discarded;
    } cases[] = {
        {"28 parameters", Params(28), false},
        {"29 parameters", Params(29), true},
        {"28 parameters and a trailing one", Params(27) + " :a b c", false},
        {"28 middle parameters and a trailing one", Params(28) + " :a b c", true},
        {"28 parameters and a trailing blank", Params(28) + " ", false},
    };
    // Sharing the client also checks that the flag is cleared again, since an accepted line
    // follows a discarded one.
    TIdIRC client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitOf(client, c.line);
        EXPECT_EQ(client.LineDiscarded, c.discarded);
    }
}

TEST(SplitLine, content_and_user_address_are_cut_to_512_characters) {
    TIdIRC client;
    const std::string longText(600, 'x');
    struct Case {
        const char* name;
        std::string line;
        // Expected lengths. In the first case the content "bob :xxx..." is cut to 512, and taking
        // off "bob :" leaves 507 for P2. In the last case the cut is made with "PRIVMSG " still in
        // front, so the content keeps 504 and P2 499.
        std::size_t content, address, p2;
    } cases[] = {
        {"long trailing text", "PRIVMSG bob :" + longText, 512, 0, 512 - 5},
        {"long user address", ":bob!" + longText + " PRIVMSG bob :hi", 7, 512, 2},
        // After a prefix the rest is cut first, so the content loses the command as well.
        {"long line after a prefix", ":srv PRIVMSG bob :" + longText, 512 - 8, 3, 512 - 8 - 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitOf(client, c.line);
        EXPECT_EQ(client.LineContent.size(), c.content);
        EXPECT_EQ(client.SenderAddress.size(), c.address);
        EXPECT_EQ(client.Tokens[3].size(), c.p2);
    }
}

// The 512 limit on a user's address does not hold for a prefix without "!": all 600 characters
// must survive in both the address and slot 0.
TEST(SplitLine, a_server_prefix_is_kept_whole_and_no_nick_is_taken) {
    TIdIRC client;
    const std::string server(600, 's');
    SplitOf(client, ":" + server + " 001 me :hi");
    EXPECT_EQ(client.SenderNick, "");
    EXPECT_EQ(client.SenderAddress, server);
    EXPECT_EQ(client.Tokens[0], server);
}

// Only the first character decides, so a blank before the mark makes it no channel, and empty text
// must be accepted and give false.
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

TEST(LookupCommand, named_commands_are_found_by_exact_spelling) {
    struct Case {
        const char* name;
        const char* command;
        // Position in the client's command table, or -1 when nothing matches. The numbers pin the
        // table's order, so inserting or moving a command there changes them.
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
    TIdIRC client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup reads LineCommand, which is set directly here, so no line has to be split
        // first.
        client.LineCommand = c.command;
        EXPECT_EQ(client.LookupCommand(), c.index);
    }
}

}  // namespace
