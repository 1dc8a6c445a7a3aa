// The operator's words for received lines and answers: one table per kind of line, fed through
// the same parser the client uses, so a line reads here as it arrives from a server.
#include "app/memolines.h"

#include <gtest/gtest.h>

#include "irc/parsedline.h"

namespace {

// A target that begins with one of these characters is taken as a channel: "#robbie" and "&local"
// put the target into the brackets, as in "<ann:#robbie>", while a message to "Robbie" shows only
// "<ann>".
constexpr const char* kChannelPrefixes = "#&";

// Rows with empty words are lines that are not to be shown: the empty line and both keep-alive
// directions, PING and PONG. A command with no wording of its own is still shown, without its
// sender, so ":irc.local CAP * LS :sasl" becomes "CAP * LS :sasl" with the colon kept.
TEST(ReceivedLineInWords, says_who_wrote_what_and_what_happened) {
    struct Case {
        const char* name;
        // The line goes to the parser without a closing CR LF.
        const char* line;
        // Control bytes are expected as a backslash, "x" and two upper-case hex digits. 0x7F and
        // 0x81 are shown that way, but 0xE9 must pass through as the single byte it is.
        const char* words;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows it:
    // "\x01ACTION" would swallow the A and the C. "\x01VERSION" needs no split, since V is no hex
    // digit.
    const Case cases[] = {
        {"empty line", "", ""},
        {"private message", ":ann!id@host PRIVMSG Robbie :hello", "<ann> hello"},
        {"private message with a colon inside", ":ann!id@h PRIVMSG Robbie :time: now",
         "<ann> time: now"},
        {"private message without the colon", ":ann!id@h PRIVMSG Robbie hello", "<ann> hello"},
        {"message to a channel", ":ann!id@h PRIVMSG #robbie :hi all", "<ann:#robbie> hi all"},
        {"message to a & channel", ":ann!id@h PRIVMSG &local :hi", "<ann:&local> hi"},
        {"an action",
         ":ann!id@h PRIVMSG Robbie :\x01"
         "ACTION waves\x01",
         "* ann waves"},
        {"a CTCP request", ":ann!id@h PRIVMSG Robbie :\x01VERSION\x01", "CTCP VERSION from ann"},
        {"a CTCP reply", ":ann!id@h NOTICE Robbie :\x01VERSION chat 1.0\x01",
         "CTCP VERSION reply from ann: chat 1.0"},
        {"notice from a user", ":ann!id@h NOTICE Robbie :psst", "-ann- psst"},
        {"notice from the server", ":irc.local NOTICE * :*** Looking up your hostname",
         "-irc.local- *** Looking up your hostname"},
        {"join", ":ann!id@h JOIN #robbie", "ann joined #robbie"},
        {"join with a colon", ":ann!id@h JOIN :#robbie", "ann joined #robbie"},
        {"part without a reason", ":bob!b@h PART #robbie", "bob left #robbie"},
        {"part with a reason", ":bob!b@h PART #robbie :bye now", "bob left #robbie (bye now)"},
        {"quit", ":bob!b@h QUIT :Client Quit", "bob left (Client Quit)"},
        {"quit without a reason", ":bob!b@h QUIT :", "bob left"},
        {"kick", ":eve!e@h KICK #robbie bob :spam", "eve kicked bob from #robbie (spam)"},
        {"kick without a reason", ":eve!e@h KICK #robbie bob", "eve kicked bob from #robbie"},
        {"nick change", ":ann!id@h NICK :annie", "ann is now known as annie"},
        {"topic", ":ann!id@h TOPIC #robbie :chat here", "ann set the topic of #robbie: chat here"},
        {"mode", ":eve!e@h MODE #robbie +o bob", "eve set mode +o bob on #robbie"},
        {"invite", ":ann!id@h INVITE Robbie :#other", "ann invited Robbie to #other"},
        {"numeric with text", ":irc.local 001 Robbie :Welcome to the network",
         "Welcome to the network"},
        {"numeric with a count and text", ":irc.local 254 Robbie 1 :channels formed",
         "1 channels formed"},
        {"numeric with only the target", ":irc.local 321 Robbie", "321 Robbie"},
        {"the server's keep-alive", "PING :irc.local", ""},
        {"the answer to the robot's keep-alive", ":irc.local PONG irc.local :lag", ""},
        {"the server ends the connection", "ERROR :Closing Link: Robbie (Quit)",
         "The server ends the connection: Closing Link: Robbie (Quit)"},
        {"a command without words of its own", ":irc.local CAP * LS :sasl", "CAP * LS :sasl"},
        {"control bytes",
         ":ann!id@h PRIVMSG Robbie :\x1b]0;owned\x07 \x02"
         "bold\x02",
         "<ann> \\x1B]0;owned\\x07 \\x02bold\\x02"},
        {"C1 stand-ins and DEL",
         ":ann!id@h PRIVMSG Robbie :a\x81"
         "b\x7F"
         "c\xE9",
         "<ann> a\\x81b\\x7Fc\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the trace
        // above tells which row failed.
        EXPECT_EQ(app::ReceivedLineInWords(irc::ParseLine(c.line), kChannelPrefixes), c.words);
    }
}

// The delay comes in milliseconds and is shown in seconds with one decimal, halves rounded up:
// 12349 gives 12.3 and 12350 gives 12.4. A delay below zero counts as 0.
TEST(AnswerLines, tell_the_waiting_answer_with_its_delay_and_the_sent_answer) {
    struct Case {
        const char* name;
        // The row holds the finished line, so the functions under test already run while the table
        // is being built, before any trace names the row.
        std::string line;
        const char* expected;
    };
    // The row with 2147483647, the largest 32-bit int, guards the rounding: adding 50 in that type
    // before dividing would overflow. The expected 2147483.6 is 2147483.647 cut to the nearest
    // tenth.
    const Case cases[] = {
        {"a delay in tenths", app::AnswerWaitingLine("ann", 5400), "ann: answer waiting (5.4 s)"},
        {"no delay", app::AnswerWaitingLine("ann", 0), "ann: answer waiting (0.0 s)"},
        {"rounded to the nearest tenth", app::AnswerWaitingLine("ann", 12349),
         "ann: answer waiting (12.3 s)"},
        {"rounded up", app::AnswerWaitingLine("ann", 12350), "ann: answer waiting (12.4 s)"},
        {"a negative delay is none", app::AnswerWaitingLine("ann", -300),
         "ann: answer waiting (0.0 s)"},
        {"the longest delay", app::AnswerWaitingLine("ann", 2147483647),
         "ann: answer waiting (2147483.6 s)"},
        {"sent", app::AnswerSentLine("ann", "Hello! What's your name?"),
         "-> ann: Hello! What's your name?"},
        {"sent, empty", app::AnswerSentLine("ann", ""), "-> ann: "},
        {"a nick with a control byte", app::AnswerSentLine("a\x07nn", "hi"), "-> a\\x07nn: hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.line, c.expected);
    }
}

// The three arguments are sender, command and the rest of the line, joined by single blanks. The
// rest already carries its own colon, so none is added before the text.
TEST(RawReceivedLine, gives_the_line_as_received_with_its_sender) {
    EXPECT_EQ(app::RawReceivedLine("ann!id@host", "PRIVMSG", "Robbie :hello"),
              ":ann!id@host PRIVMSG Robbie :hello");
    // With an empty sender both the leading colon and the blank after it are left out.
    EXPECT_EQ(app::RawReceivedLine("", "PING", ":irc.local"), "PING :irc.local");
    // With an empty rest no blank may trail behind the command.
    EXPECT_EQ(app::RawReceivedLine("irc.local", "376", ""), ":irc.local 376");
    EXPECT_EQ(app::RawReceivedLine("ann!i@h", "PRIVMSG", "Robbie :\x01VERSION\x01"),
              ":ann!i@h PRIVMSG Robbie :\\x01VERSION\\x01");
}

// A second pass must change nothing, so text that was already made readable can go through again.
// This holds only as long as the backslash itself is not escaped; otherwise "\x01" in its shown
// form would grow with each pass.
TEST(ShowControlBytes, shown_twice_stays_as_shown_once) {
    // The literal is split before "b" because b is a hex digit and would become part of the
    // escape.
    const std::string once = app::ShowControlBytes(
        "a\x01"
        "b\x1b");
    EXPECT_EQ(once, "a\\x01b\\x1B");
    EXPECT_EQ(app::ShowControlBytes(once), once);
}

}  // namespace
