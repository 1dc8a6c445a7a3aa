// The wire encoding on a scripted connection: what the server gets and what the client's events
// see, with UTF-8 on the wire and with Windows-1252 passed through, and where long lines are cut
// when a letter takes more than one byte.
#include "irc/wireencoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "irc/idirc.h"
#include "platform/utf8.h"
#include "tests/support/scriptedclient.h"

namespace {

using irc::TIdIRC;
using testsupport::ScriptedClient;

// Gives 253 bytes in rising order: 1 to 255 less CR and LF. NUL is left out as well, because the
// loop starts at 1.
std::string AllBytesButLineEnds() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

// What the client's owner sees of received lines.
struct Seen {
    // Lines as OnReceive hands them over, in the order of arrival.
    std::vector<std::string> received;
    // One entry per OnRaw call, joined as nick|command|content, so that a test can compare the
    // split parts in a single string.
    std::vector<std::string> raw;
    // Both handlers capture this object by its address, so it has to stay where it is while the
    // client can still deliver lines. Watching also replaces whatever OnReceive and OnRaw handlers
    // were set before.
    void Watch(TIdIRC& client) {
        client.Events.OnReceive = [this](TIdIRC&, const std::string& line) {
            received.push_back(line);
        };
        client.Events.OnRaw = [this](TIdIRC&, irc::TIdIRCUser* user, const std::string& command,
                                     const std::string& content, bool&) {
            // The user pointer can be null; a dash then takes the place of the nick.
            raw.push_back((user ? user->Nick : std::string("-")) + "|" + command + "|" + content);
        };
    }
};

// The lines the client wrote after the registration.
std::vector<std::string> WrittenAfterRegistration(ScriptedClient& s) {
    // A copy is taken, so dropping the registration lines leaves the server's own record as it
    // was.
    auto written = s.Server().Written();
    // This needs at least three recorded lines, so call it only after Connect. It also counts on
    // there being no password: PASS would be a fourth registration line and would stay in the
    // result.
    written.erase(written.begin(), written.begin() + 3);  // CAP LS, NICK and USER
    return written;
}

// A setting that differs only in case or is unknown raises no error; it quietly selects UTF-8.
// Only the exact spelling "Windows-1252" selects the other encoding.
TEST(EncodingNamed, only_windows_1252_turns_the_conversion_off) {
    struct Case {
        const char* name;
        const char* setting;
        irc::TIdIRCEncoding encoding;
    };
    const Case cases[] = {
        {"UTF-8", "UTF-8", irc::enUTF8},
        {"Windows-1252", "Windows-1252", irc::enWindows1252},
        {"empty means the default", "", irc::enUTF8},
        {"blank means the default", " ", irc::enUTF8},
        {"values are compared exactly", "windows-1252", irc::enUTF8},
        {"an unknown value means the default", "Latin-1", irc::enUTF8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(irc::EncodingNamed(c.setting), c.encoding);
    }
}

TEST(WireEncoding, windows_1252_passes_every_byte_through_both_ways) {
    // Built byte by byte, since a string literal passed as a C string would end at the NUL that
    // comes first here. Unlike the received-line test, this one includes NUL, CR and LF, because
    // no line splitting takes part.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(irc::ToWire(all, irc::enWindows1252), all);
    EXPECT_EQ(irc::FromWire(all, irc::enWindows1252), all);
    EXPECT_EQ(irc::WireSize(all, irc::enWindows1252), 256u);
    EXPECT_EQ(irc::WireFittingPrefix(all, 100, irc::enWindows1252), 100u);
    // A limit beyond the end gives the length of the text, not the limit, so the result can go
    // straight into substr.
    EXPECT_EQ(irc::WireFittingPrefix(all, 300, irc::enWindows1252), 256u);
}

TEST(WireEncoding, sizes_and_cuts_count_the_bytes_on_the_wire) {
    struct Case {
        const char* name;
        irc::TIdIRCEncoding encoding;
        std::string text;
        std::size_t size;
        // Counted in characters of the Windows-1252 text, not in wire bytes. With three umlauts,
        // two take 4 bytes and the third would bring it to 6, over the limit of 5, so the answer
        // is 2.
        std::size_t fitsInFive;
    };
    const Case cases[] = {
        {"empty", irc::enUTF8, "", 0, 0},
        {"ASCII in UTF-8", irc::enUTF8, "abcdef", 6, 5},
        {"umlauts in UTF-8 take two", irc::enUTF8, "\xE4\xF6\xFC", 6, 2},
        {"euro signs in UTF-8 take three", irc::enUTF8, "\x80\x80", 6, 1},
        {"umlauts in Windows-1252 take one", irc::enWindows1252, "\xE4\xF6\xFC", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(irc::WireSize(c.text, c.encoding), c.size);
        EXPECT_EQ(irc::WireFittingPrefix(c.text, 5, c.encoding), c.fitsInFive);
    }
}

TEST(WireEncoding, every_line_the_client_writes_goes_out_as_utf8) {
    struct Case {
        const char* name;
        // The action under test, run on a client that is already connected.
        std::function<void(TIdIRC&)> send;
        std::string onSend;  // Windows-1252, as the owner sees it
        std::string wire;
    };
    // Each case gives the same line twice: one byte per character for the owner, UTF-8 for the
    // server. The euro sign, for example, is \x80 to the owner and the three bytes E2 82 AC on the
    // wire.
    const Case cases[] = {
        {"answer with umlauts", [](TIdIRC& c) { c.SendPrivMsg("ann", "Ich wohne in K\xF6ln."); },
         "PRIVMSG ann :Ich wohne in K\xF6ln.", "PRIVMSG ann :Ich wohne in K\xC3\xB6ln."},
        {"mirror into a channel",
         [](TIdIRC& c) {
             // The literal is broken after \xDF because a hex escape swallows every hex digit
             // behind it; written together, the "e" would become part of the escape.
             c.SendPrivMsg("#parlo",
                           "J\xFCrgen: gr\xFC\xDF"
                           "e");
         },
         "PRIVMSG #parlo :J\xFCrgen: gr\xFC\xDF"
         "e",
         "PRIVMSG #parlo :J\xC3\xBCrgen: gr\xC3\xBC\xC3\x9F"
         "e"},
        {"raw line from the send box", [](TIdIRC& c) { c.SendRaw("TOPIC #a :5 \x80"); },
         "TOPIC #a :5 \x80", "TOPIC #a :5 \xE2\x82\xAC"},
        {"join of a channel with an umlaut", [](TIdIRC& c) { c.JoinChannel("#k\xF6ln", ""); },
         "JOIN #k\xF6ln", "JOIN #k\xC3\xB6ln"},
        {"ctcp reply", [](TIdIRC& c) { c.SendCtcpReply("ann", "VERSION", "M\xFCller 1.0"); },
         "NOTICE ann :\x01VERSION M\xFCller 1.0\x01",
         "NOTICE ann :\x01VERSION M\xC3\xBCller 1.0\x01"},
        {"quit", [](TIdIRC& c) { c.SendQuit("Tsch\xFC\xDF"); }, "QUIT :Tsch\xFC\xDF",
         "QUIT :Tsch\xC3\xBC\xC3\x9F"},
        {"an unassigned byte keeps its character", [](TIdIRC& c) { c.SendRaw("X \x81"); }, "X \x81",
         "X \xC2\x81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.Connect();
        std::vector<std::string> sent;
        // Set after Connect, so the registration lines are missing from this list just as they are
        // from the written lines it is checked beside.
        s.client.Events.OnSend = [&](TIdIRC&, const std::string& line) { sent.push_back(line); };
        c.send(s.client);
        // Comparing whole lists also proves that the call wrote exactly one line.
        EXPECT_EQ(WrittenAfterRegistration(s), std::vector<std::string>{c.wire});
        EXPECT_EQ(sent, std::vector<std::string>{c.onSend});
    }
}

TEST(WireEncoding, registration_lines_go_out_in_the_encoding_of_the_connection) {
    struct Case {
        const char* name;
        irc::TIdIRCEncoding encoding;
        std::vector<std::string> wire;
    };
    const Case cases[] = {
        {"UTF-8",
         irc::enUTF8,
         {"CAP LS 302", "PASS g\xC3\xA9heim", "NICK J\xC3\xBCrgen",
          "USER j 127.0.0.2 127.0.0.2 :J\xC3\xBCrgen aus K\xC3\xB6ln"}},
        {"Windows-1252",
         irc::enWindows1252,
         {"CAP LS 302", "PASS g\xE9heim", "NICK J\xFCrgen",
          "USER j 127.0.0.2 127.0.0.2 :J\xFCrgen aus K\xF6ln"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        // Encoding, password and names must all be set before Connect, which writes the
        // registration lines from them.
        s.client.Encoding = c.encoding;
        s.client.SetPassword("g\xE9heim");
        s.client.SetNick("J\xFCrgen");
        s.client.SetUsername("j");
        s.client.SetRealName("J\xFCrgen aus K\xF6ln");
        s.Connect();
        // The full record is compared here: the password makes four registration lines, and they
        // are the very subject of this test.
        EXPECT_EQ(s.Server().Written(), c.wire);
    }
}

TEST(WireEncoding, received_lines_reach_every_handler_as_windows_1252) {
    struct Case {
        const char* name;
        std::string wire;
        std::string received;
    };
    // A line that is valid UTF-8 is converted; any other keeps its bytes. The four bytes of the
    // emoji are one character and so give one question mark. ED A0 80 has the shape of a
    // three-byte sequence but would encode the surrogate U+D800, which UTF-8 forbids, so that line
    // passes through unconverted.
    const Case cases[] = {
        {"UTF-8 umlauts are converted",
         ":ann!a@h PRIVMSG bot :gr\xC3\xBC\xC3\x9F"
         "e dich",
         ":ann!a@h PRIVMSG bot :gr\xFC\xDF"
         "e dich"},
        {"a Windows-1252 line is taken as it is",
         ":ann!a@h PRIVMSG bot :gr\xFC\xDF"
         "e dich",
         ":ann!a@h PRIVMSG bot :gr\xFC\xDF"
         "e dich"},
        {"a character outside Windows-1252 becomes a question mark",
         ":ann!a@h PRIVMSG bot :hi \xF0\x9F\x98\x80", ":ann!a@h PRIVMSG bot :hi ?"},
        {"an umlaut in the nick", ":J\xC3\xBCrgen!j@h PRIVMSG bot :hallo",
         ":J\xFCrgen!j@h PRIVMSG bot :hallo"},
        {"a surrogate makes the line Windows-1252", ":ann!a@h PRIVMSG bot :\xED\xA0\x80",
         ":ann!a@h PRIVMSG bot :\xED\xA0\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        Seen seen;
        seen.Watch(s.client);
        s.Connect();
        s.Server().FeedLine(c.wire);
        ASSERT_TRUE(s.PumpUntil([&] { return !seen.received.empty(); }));
        EXPECT_EQ(seen.received, std::vector<std::string>{c.received});
        // Stops the case before raw[0] is read from an empty list.
        ASSERT_EQ(seen.raw.size(), 1u);
        // The splitting saw the converted line too: the sender and the text are Windows-1252.
        const std::string content = c.received.substr(c.received.find(" PRIVMSG ") + 9);
        // In ":ann!a@h" the exclamation mark is at index 4, so three characters from index 1 give
        // "ann".
        const std::string nick = c.received.substr(1, c.received.find('!') - 1);
        // The content starts right after the nine characters of " PRIVMSG ", so it still holds the
        // target: "bot :" and then the text.
        EXPECT_EQ(seen.raw[0], nick + "|PRIVMSG|" + content);
    }
}

// The Windows-1252 line stands between two UTF-8 lines, so a client that kept to its first
// decision, or to the fallback once taken, would fail.
TEST(WireEncoding, each_received_line_is_decided_on_its_own) {
    ScriptedClient s;
    Seen seen;
    seen.Watch(s.client);
    s.Connect();
    s.Server().FeedLine(":a!a@h NOTICE bot :K\xC3\xB6ln");
    s.Server().FeedLine(":b!b@h NOTICE bot :K\xF6ln");
    s.Server().FeedLine(":c!c@h NOTICE bot :K\xC3\xB6ln");
    ASSERT_TRUE(s.PumpUntil([&] { return seen.received.size() == 3; }));
    EXPECT_EQ(seen.received,
              (std::vector<std::string>{":a!a@h NOTICE bot :K\xF6ln", ":b!b@h NOTICE bot :K\xF6ln",
                                        ":c!c@h NOTICE bot :K\xF6ln"}));
}

TEST(WireEncoding, windows_1252_passes_received_and_sent_bytes_unchanged) {
    const std::string bytes = AllBytesButLineEnds();
    ScriptedClient s;
    s.client.Encoding = irc::enWindows1252;
    Seen seen;
    seen.Watch(s.client);
    s.Connect();
    // CR and LF have to be missing from the bytes, since they would end the line early.
    const std::string line = ":srv NOTICE bot :" + bytes;
    s.Server().FeedLine(line);
    ASSERT_TRUE(s.PumpUntil([&] { return !seen.received.empty(); }));
    EXPECT_EQ(seen.received, std::vector<std::string>{line});
    // The two lines share out the 253 bytes, 200 in the first and 53 in the second.
    s.client.SendRaw("PRIVMSG x :" + bytes.substr(0, 200));
    s.client.SendRaw("PRIVMSG x :" + bytes.substr(200));
    EXPECT_EQ(WrittenAfterRegistration(s),
              (std::vector<std::string>{"PRIVMSG x :" + bytes.substr(0, 200),
                                        "PRIVMSG x :" + bytes.substr(200)}));
}

TEST(WireEncoding, the_setting_is_taken_over_when_connecting) {
    ScriptedClient s;
    s.client.Encoding = irc::enWindows1252;
    s.Connect();
    // Changing the field while connected must leave the running connection alone; the second
    // Connect below picks it up.
    s.client.Encoding = irc::enUTF8;  // for the next connection
    s.client.SendRaw("X \xF6");
    s.Connect();
    s.client.SendRaw("X \xF6");
    // Shows that the second Connect opened a new connection instead of keeping the first.
    EXPECT_EQ(s.network.Count(), 2);
    // The record belongs to the newest connection, so the line sent on the first one is not in it.
    EXPECT_EQ(WrittenAfterRegistration(s), std::vector<std::string>{"X \xC3\xB6"});
}

// ---- line length counted on the wire

TEST(WireEncoding, a_raw_line_is_cut_at_510_bytes_of_utf8_between_characters) {
    // An IRC line may have 512 bytes with its CR LF, which leaves 510 for the text.
    struct Case {
        const char* name;
        std::string line;
        std::string sent;  // Windows-1252
    };
    const std::string head = "TOPIC #a :";  // 10 bytes
    // With the head of 10 bytes, 498 letters and an umlaut make 10 + 498 + 2 = 510 and fit. One
    // letter more makes 511, so the umlaut is dropped whole and 509 bytes go out. The euro sign
    // needs three bytes: 508 + 3 = 511, so 508 remain. Of the 300 umlauts, 250 fill the remaining
    // 500 bytes.
    const Case cases[] = {
        {"an umlaut that ends exactly at 510", head + std::string(498, 'x') + "\xF6",
         head + std::string(498, 'x') + "\xF6"},
        {"an umlaut whose second byte would be the 511th", head + std::string(499, 'x') + "\xF6",
         head + std::string(499, 'x')},
        {"a euro sign that would straddle the limit", head + std::string(498, 'x') + "\x80",
         head + std::string(498, 'x')},
        {"umlauts only", head + std::string(300, '\xE4'), head + std::string(250, '\xE4')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.Connect();
        s.client.SendRaw(c.line);
        const auto written = WrittenAfterRegistration(s);
        ASSERT_EQ(written.size(), 1u);
        // Not always equal to 510: a character that does not fit whole leaves a byte or two
        // unused.
        EXPECT_LE(written[0].size(), 510u);
        EXPECT_EQ(written[0], platform::Cp1252ToUtf8(c.sent));
    }
}

// With the nick "bot" and the user name "u", 72 bytes of the 510 stay free for the prefix the
// server puts in front of a relayed line.
constexpr std::size_t RelayReserve = 3 + 1 + 63 + 5;

TEST(WireEncoding, a_long_message_is_split_by_its_size_on_the_wire) {
    const std::string head = "PRIVMSG ann :";
    // 510 less the 72 reserved bytes and the 13 of the head.
    const std::size_t room = 510 - RelayReserve - head.size();  // 425 bytes on the wire
    const std::string oe(1, '\xF6');
    auto repeat = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    struct Case {
        const char* name;
        irc::TIdIRCEncoding encoding;
        std::string text;
        std::vector<std::string> pieces;  // Windows-1252
    };
    // Room is 425 bytes. 212 umlauts take 424; the 213th would make 426 and moves on. In the blank
    // case the text has 221 characters but 400 + 1 + 40 = 441 bytes in UTF-8, so it is split, and
    // the blank itself is in neither piece.
    const Case cases[] = {
        {"umlauts that fill the room exactly but for one byte",
         irc::enUTF8,
         repeat(oe, 212),
         {repeat(oe, 212)}},
        {"one umlaut more does not fit: a hard cut between letters",
         irc::enUTF8,
         repeat(oe, 213),
         {repeat(oe, 212), oe}},
        {"an umlaut at the boundary goes to the next line whole",
         irc::enUTF8,
         std::string(424, 'a') + oe + "b",
         {std::string(424, 'a'), oe + "b"}},
        {"a euro sign at the boundary goes whole",
         irc::enUTF8,
         std::string(423, 'a') + "\x80",
         {std::string(423, 'a'), "\x80"}},
        {"fewer bytes than the room, more on the wire: split at the blank",
         irc::enUTF8,
         repeat(oe, 200) + " " + repeat(oe, 20),
         {repeat(oe, 200), repeat(oe, 20)}},
        {"the same text in Windows-1252 is one line",
         irc::enWindows1252,
         repeat(oe, 200) + " " + repeat(oe, 20),
         {repeat(oe, 200) + " " + repeat(oe, 20)}},
        {"Windows-1252 fills the room with one byte per umlaut",
         irc::enWindows1252,
         repeat(oe, 426),
         {repeat(oe, 425), oe}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient s;
        s.client.Encoding = c.encoding;
        // The nick and user name must be the ones RelayReserve is worked out for; with longer
        // names the client keeps more bytes free and every expected cut moves.
        s.client.SetNick("bot");
        s.client.SetUsername("u");
        s.Connect();
        std::vector<std::string> sent;
        s.client.Events.OnSend = [&](TIdIRC&, const std::string& line) {
            // The head is plain ASCII and so equally long in both encodings; cutting it off leaves
            // just the piece of text.
            sent.push_back(line.substr(head.size()));
        };
        s.client.SendPrivMsg("ann", c.text);
        EXPECT_EQ(sent, c.pieces);
        for (const auto& line : WrittenAfterRegistration(s)) {
            EXPECT_LE(line.size(), head.size() + room);
            if (c.encoding == irc::enUTF8) {
                // A cut inside a letter would leave half a sequence, which is not valid UTF-8 and
                // gives no value. The check is limited to UTF-8 because a lone \xF6 in a
                // Windows-1252 line would fail it rightly.
                EXPECT_TRUE(platform::Utf8ToCp1252(line).has_value());
            }
        }
    }
}

TEST(WireEncoding, an_umlaut_in_the_nick_keeps_more_room_for_the_relay_prefix) {
    // "b\xF6t" is four bytes on the wire: one more than "bot" keeps free.
    ScriptedClient s;
    s.client.SetNick("b\xF6t");
    s.client.SetUsername("u");
    s.Connect();
    // With "bot" these 425 letters would just fill one line. The extra nick byte raises the
    // reserve to 73 and lowers the room to 424, so the last letter goes into a second line.
    s.client.SendPrivMsg("ann", std::string(425, 'x'));
    const auto written = WrittenAfterRegistration(s);
    EXPECT_EQ(written, (std::vector<std::string>{"PRIVMSG ann :" + std::string(424, 'x'),
                                                 "PRIVMSG ann :x"}));
}

TEST(WireEncoding, a_long_ctcp_reply_is_cut_between_letters) {
    const std::string head = "NOTICE ann :";
    // The 7 bytes are the frame around the arguments: the opening \x01, the four letters of PING,
    // the blank and the closing \x01.
    const std::size_t argsRoom = 510 - RelayReserve - head.size() - 7;  // 419 for the arguments
    ScriptedClient s;
    s.client.SetNick("bot");
    s.client.SetUsername("u");
    s.Connect();
    s.client.SendCtcpReply("ann", "PING", std::string(300, '\xE4'));
    const auto written = WrittenAfterRegistration(s);
    // Unlike a long message, the reply is shortened and not continued in a second line.
    ASSERT_EQ(written.size(), 1u);
    // 419 / 2 rounds down to 209 letters, or 418 bytes; the odd byte stays unused. The closing
    // \x01 must survive the cut, or the receiver would not see a complete CTCP reply.
    EXPECT_EQ(written[0], platform::Cp1252ToUtf8(head + "\x01PING " +
                                                 std::string(argsRoom / 2, '\xE4') + "\x01"));
}

}  // namespace
