// Message tags: the tag part of a received line read into unescaped pairs, a tag part that cannot
// be read dropped alone, and a tagged line handled exactly as the same line without its tags.
#include "irc/messagetags.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "irc/parsedline.h"
#include "irc/standardreplies.h"
#include "tests/irc/inboundfixture.h"

namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;

TEST(MessageTags, a_tag_part_reads_into_unescaped_pairs) {
    struct Case {
        const char* name;
        std::string part;
        bool read;
        Tags tags;
    } cases[] = {
        {"null: nothing after the @", "", false, {}},
        {"one tag with a value",
         "time=2024-05-01T10:00:00.000Z",
         true,
         {{"time", "2024-05-01T10:00:00.000Z"}}},
        {"a tag without a value", "bot", true, {{"bot", ""}}},
        {"an empty value", "bot=", true, {{"bot", ""}}},
        {"several tags in their order", "a=1;b;c=3", true, {{"a", "1"}, {"b", ""}, {"c", "3"}}},
        {"a client tag and a vendor",
         "+draft/reply=abc;example.com/x=y",
         true,
         {{"+draft/reply", "abc"}, {"example.com/x", "y"}}},
        {"escapes", R"(k=a\:b\sc\\d\re\nf)", true, {{"k", "a;b c\\d\re\nf"}}},
        {"a backslash before another letter stands for the letter",
         R"(k=\a\b)",
         true,
         {{"k", "ab"}}},
        {"a lone backslash at the end is dropped", R"(k=ab\)", true, {{"k", "ab"}}},
        {"an equals sign inside a value", "k=a=b", true, {{"k", "a=b"}}},
        {"a name given twice keeps the last value", "k=1;k=2", true, {{"k", "2"}}},
        {"empty entries are skipped", "a=1;;b=2;", true, {{"a", "1"}, {"b", "2"}}},
        {"an empty name is malformed", "=x;a=1", false, {}},
        {"a name with a blank-free bad character is malformed", "a*b=1;c=2", false, {}},
        {"a vendor without a name is malformed", "example.com/=1", false, {}},
        {"a lone + is malformed", "+", false, {}},
        {"8191 bytes are read",
         "k=" + std::string(8189, 'v'),
         true,
         {{"k", std::string(8189, 'v')}}},
        {"8192 bytes are too long", "k=" + std::string(8190, 'v'), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        irc::MessageTags tags;
        tags.Set("stale", "from before");  // a reused value keeps nothing
        EXPECT_EQ(irc::ParseMessageTags(c.part, tags), c.read);
        // Checked for refused parts as well: they must leave no tags at all, neither the stale one
        // nor the good ones beside the bad entry, such as c=2 after a*b=1.
        EXPECT_EQ(tags.All(), c.tags);
    }
}

// Both texts go through ParseLine, so the untagged line defines what the tagged one must give. A
// refused tag part, such as the one of over 9000 bytes, must still be cut off the line with its
// blank.
TEST(MessageTags, a_tagged_line_splits_as_the_same_line_without_its_tags) {
    struct Case {
        const char* name;
        std::string line;
        std::string untagged;
        Tags tags;
    } cases[] = {
        {"a message with tags",
         "@time=12;bot :bob!id PRIVMSG bot :hi you",
         ":bob!id PRIVMSG bot :hi you",
         {{"time", "12"}, {"bot", ""}}},
        {"no prefix", "@a=1 PING :srv", "PING :srv", {{"a", "1"}}},
        {"a malformed tag part drops the tags only",
         "@a*=1 :bob!id PRIVMSG bot :hi",
         ":bob!id PRIVMSG bot :hi",
         {}},
        {"a tag part that is too long drops the tags only",
         "@k=" + std::string(9000, 'v') + " :bob!id PRIVMSG bot :hi",
         ":bob!id PRIVMSG bot :hi",
         {}},
        {"only tags: an empty line", "@a=1", "", {{"a", "1"}}},
        {"a lone @", "@ PING x", "PING x", {}},
        // Tags do not count towards the 512 characters of the rest.
        {"a long message after tags",
         "@a=1 :bob!id PRIVMSG bot :" + std::string(600, 'x'),
         ":bob!id PRIVMSG bot :" + std::string(600, 'x'),
         {{"a", "1"}}},
        {"an @ inside a line is an ordinary character",
         ":bob!id PRIVMSG bot :@a=1",
         ":bob!id PRIVMSG bot :@a=1",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const irc::ParsedLine tagged = irc::ParseLine(c.line);
        irc::ParsedLine want = irc::ParseLine(c.untagged);
        EXPECT_EQ(tagged.tags.All(), c.tags);
        // The tags were compared with the expected list just above. Copying them makes the
        // whole-struct comparison below judge only the remaining fields.
        want.tags = tagged.tags;
        EXPECT_EQ(tagged, want);
    }
}

// Every command kind the dispatcher knows, with and without tags in front: the same events, the
// same table changes and the same answers.
TEST(MessageTags, the_dispatcher_handles_a_tagged_line_exactly_as_the_untagged_one) {
    // The lines build on each other, so their order matters: Parlomat joins #room before the names
    // arrive, dave joins before he gets his mode and his new nick, and dave2 is the one who quits.
    // When adding CTCP lines, note that a \x escape takes in every hex digit that follows it.
    // "\x01VERSION" and "\x01PING" work because V and P are not hex digits; a word starting with A
    // to F needs a split literal.
    const std::vector<std::string> session = {
        ":srv 001 Parlomat :Welcome",
        ":srv 005 Parlomat CHANTYPES=# BOT=B :are supported",
        ":Parlomat!me@host JOIN #room",
        ":srv 353 Parlomat = #room :@alice +bob carol",
        ":srv 366 Parlomat #room :End of NAMES list",
        ":srv 332 Parlomat #room :the topic",
        ":dave!d@host JOIN #room",
        ":alice!a@host PRIVMSG #room :hello all",
        ":alice!a@host PRIVMSG Parlomat :hello you",
        ":alice!a@host PRIVMSG Parlomat :\x01VERSION\x01",
        ":alice!a@host NOTICE Parlomat :a notice",
        ":alice!a@host NOTICE Parlomat :\x01PING 1\x01",
        ":carol!c@host MODE #room +o-v dave bob",
        ":Parlomat!me@host MODE Parlomat :+iB",
        ":alice!a@host TOPIC #room :new topic",
        ":dave!d@host NICK dave2",
        ":alice!a@host KICK #room carol :out",
        ":bob!b@host PART #room :bye",
        ":alice!a@host INVITE Parlomat #other",
        ":srv KILL someone :reason",
        ":srv WALLOPS :hello operators",
        "PING :srv",
        ":srv PONG srv :srv",
        ":srv FAIL PRIVMSG INVALID_UTF8 :Message rejected",
        ":srv CAP * NEW :away-notify",
        ":dave2!d@host QUIT :gone",
        ":srv 433 * Parlomat :Nickname is already in use",
    };
    // Two independent clients, each with its own network, clock and log, go through the same
    // session side by side, so one serves as the expected result for the other.
    inboundtest::InboundClient plain;
    inboundtest::InboundClient tagged;
    // Raw events are logged too, which shows that the tags do not leak into the text passed to
    // OnRaw.
    plain.log.logRaw = tagged.log.logRaw = true;
    plain.Connect();
    tagged.Connect();
    for (const std::string& line : session) {
        SCOPED_TRACE(line);
        plain.Line(line);
        // The doubled backslash is C++ escaping; the line carries x\sy, which must come out as "x
        // y" in the check of LineTags below.
        tagged.Line("@time=2024-05-01T10:00:00.000Z;+draft/reply=x\\sy;bot " + line);
        // Take and Sent empty what they return, so each round compares only the effects of its own
        // line and a difference is reported at the line that caused it.
        EXPECT_EQ(tagged.log.Take(), plain.log.Take());
        EXPECT_EQ(tagged.Sent(), plain.Sent());
        // Before the join both sides give "(none)", which also counts as equal.
        EXPECT_EQ(tagged.Members("#room"), plain.Members("#room"));
        EXPECT_EQ(tagged->UserMode(), plain->UserMode());
        EXPECT_EQ(tagged->CurrentNick, plain->CurrentNick);
        // LineTags still holds the tags of the last line after dispatch has returned, and an
        // untagged line leaves it empty.
        EXPECT_EQ(tagged->LineTags.Value("+draft/reply"), std::optional<std::string>("x y"));
        EXPECT_TRUE(plain->LineTags.Empty());
    }
}

// The command decides, so the word FAIL as the text of a PRIVMSG gives no note. A reply needs a
// command, a code and a text; with the code absent the result is nullopt. A command of "*" is left
// out of the sentence, and context words follow the code inside the parentheses, as in
// "(CERTS_EXPIRED certs)".
TEST(StandardReplies, each_kind_becomes_one_readable_line) {
    struct Case {
        const char* name;
        std::string line;
        std::optional<std::string> note;
    } cases[] = {
        {"null: another command", ":srv PRIVMSG bot :FAIL", std::nullopt},
        {"empty: too short to be a reply", ":srv FAIL PRIVMSG :what", std::nullopt},
        {"a refusal",
         ":srv FAIL PRIVMSG INVALID_UTF8 :Message rejected, your IRC software "
         "MUST use UTF-8 encoding on this network",
         "Server refused PRIVMSG (INVALID_UTF8): Message rejected, your IRC software MUST use "
         "UTF-8 encoding on this network"},
        {"a warning with context", ":srv WARN REHASH CERTS_EXPIRED certs :Certificate expires",
         "Server warns about REHASH (CERTS_EXPIRED certs): Certificate expires"},
        {"a note", ":srv NOTE * OPER_MESSAGE :The message",
         "Server notes (OPER_MESSAGE): The message"},
        {"a refusal about nothing in particular", ":srv FAIL * ACCOUNT_REQUIRED :Log in first",
         "Server refused (ACCOUNT_REQUIRED): Log in first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(irc::StandardReplyNote(irc::ParseLine(c.line)), c.note);
    }
}

TEST(StandardReplies, reach_the_operator_through_the_note_throttle) {
    inboundtest::InboundClient c;
    std::vector<std::string> notes;
    // EventLog does not bind this event, so setting it here replaces no logging.
    c->Events.OnOperatorNote = [&](irc::TIdIRC&, const std::string& note) {
        notes.push_back(note);
    };
    c.Connect();
    const char* const kFail = ":srv FAIL PRIVMSG INVALID_UTF8 :Message rejected";
    const std::string kNote = "Server refused PRIVMSG (INVALID_UTF8): Message rejected";
    c.Lines({kFail, kFail, kFail});
    // The first note passes at once. The two repeats are held back, and since the clock stands
    // still nothing can release them yet.
    EXPECT_EQ(notes, std::vector<std::string>{kNote});
    // After a minute the held notes come out as one. Its number counts only the repeats, 2 of the
    // 3 lines, because the first was already shown.
    c.clock.Advance(60000);
    EXPECT_EQ(notes, (std::vector<std::string>{kNote, kNote + " (2 times)"}));
}

}  // namespace
