// The login while registering, line by line: what the client sends in answer to each server line
// of the capability negotiation and the SASL PLAIN exchange, and what it tells the operator.
#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "irc/capnegotiation.h"
#include "irc/idirc.h"
#include "irc/parsedline.h"
#include "tests/support/scriptedclient.h"

namespace {

using testsupport::ScriptedClient;

// base64 of "robotacc\0robotacc\0s3cret-pass", worked out apart from the code under test.
const std::string kAnswer = "AUTHENTICATE cm9ib3RhY2MAcm9ib3RhY2MAczNjcmV0LXBhc3M=";
// This must match the identity LoginRun gives the client (user name "ident", real name "A robot").
// Change one without the other and the exchanges that compare the opening fail before any server
// line is played.
const std::string kUser = "USER ident 127.0.0.2 127.0.0.2 :A robot";
// CAP LS goes out ahead of NICK and USER, so a server that knows capabilities holds the
// registration open until CAP END. Without that, the welcome could arrive before the login is
// done. RunNegotiation expects the same three lines when no account is set.
const std::vector<std::string> kOpening = {"CAP LS 302", "NICK bot", kUser};

// One server line and the exact reaction to it. An empty answer is a claim of its own: the client
// must write nothing while it handles that line.
struct Step {
    std::string serverLine;
    std::vector<std::string> answer;  // the lines the client sends in return, in order
};

// The exchange up to our answer to the challenge, when all goes well.
const std::vector<Step> kUpToTheAnswer = {{":srv CAP * LS :sasl", {"CAP REQ :sasl"}},
                                          {":srv CAP * ACK :sasl", {"AUTHENTICATE PLAIN"}},
                                          {"AUTHENTICATE +", {kAnswer}}};

// The first list is taken by value, so the shared kUpToTheAnswer is copied and stays as it is for
// the next case that extends it.
std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The cases fill this in by position, so the order of the fields matters. A new field belongs at
// the end with a default, as unverified has, or the existing cases would have to change.
struct Exchange {
    const char* name;
    std::string tlsProtocol;  // empty: plain text
    bool withoutTls;          // the operator allowed the login over plain text
    std::string password;
    std::vector<std::string> opening;
    std::vector<Step> steps;
    // The complete list of operator notes over the whole exchange, in order; an empty list means
    // the operator must hear nothing.
    std::vector<std::string> notes;
    bool unverified = false;  // TLS without a check of the server's certificate
};

// A client of the account robotacc on a scripted server that plays the steps.
struct LoginRun {
    // The client under test together with its scripted network and clock. Tests may still change
    // the client's settings after LoginRun is built, provided they do so before Connect.
    ScriptedClient s;
    std::vector<std::string> notes;
    std::vector<std::string> shown;  // what OnSend tells the owner
    // Play uses this count to tell that the line it fed has reached the client.
    std::atomic<int> received{0};

    explicit LoginRun(const Exchange& e) {
        // Has to be set before Connect: it is the protocol the client later names to the operator,
        // as in "Connected with TLS (TLSv1.3)".
        s.network.script.tlsProtocol = e.tlsProtocol;
        s.client.SetNick("bot");
        s.client.SetUsername("ident");
        s.client.SetRealName("A robot");
        s.client.SaslAccount = "robotacc";
        s.client.SaslPassword = e.password;
        s.client.SaslWithoutTLS = e.withoutTls;
        s.client.Tls.verify = !e.unverified;
        // The handlers hold a pointer to this object, so it must not move while the client lives.
        // The atomic member already rules out copying and moving.
        s.client.Events.OnOperatorNote = [this](irc::TIdIRC&, const std::string& note) {
            notes.push_back(note);
        };
        s.client.Events.OnSend = [this](irc::TIdIRC&, const std::string& line) {
            shown.push_back(line);
        };
        s.client.Events.OnReceive = [this](irc::TIdIRC&, const std::string&) { ++received; };
    }

    // Feeds one line and returns what the client wrote while handling it.
    std::vector<std::string> Play(const std::string& line) {
        // The server's record holds everything written on this connection. Remembering its length
        // here lets the end of the method cut off what earlier lines caused.
        const std::size_t before = s.Server().Written().size();
        // Worked out before the line is fed. If it were read afterwards, the line might be counted
        // already, and the wait would be for one more line that nobody sends.
        const int expected = received + 1;
        s.Server().FeedLine(line);
        // A wait that runs out is reported with the line that caused it, but does not stop the
        // method: the caller still gets whatever was written and compares it as usual.
        EXPECT_TRUE(s.PumpUntil([&] { return received >= expected; })) << line;
        // One local list for both ends of the range below, because iterators taken from two
        // separate calls need not belong to the same container.
        const std::vector<std::string> written = s.Server().Written();
        return std::vector<std::string>(written.begin() + static_cast<std::ptrdiff_t>(before),
                                        written.end());
    }
};

// Each case gets a client and a server of its own, so an unfinished negotiation or a note cannot
// leak into the next case.
void RunExchange(const Exchange& e) {
    SCOPED_TRACE(e.name);
    LoginRun run(e);
    run.s.Connect();
    // Checked before any server line is fed, which shows that the client opens the negotiation by
    // itself and does not wait to be asked.
    EXPECT_EQ(run.s.Server().Written(), e.opening);
    for (const Step& step : e.steps) {
        SCOPED_TRACE(step.serverLine);
        EXPECT_EQ(run.Play(step.serverLine), step.answer);
    }
    // Compared once at the end, so this fixes the order of the notes but not the step at which
    // each one came. A note that depends on the welcome is expected just in cases that play 001.
    EXPECT_EQ(run.notes, e.notes);
}

TEST(SaslLogin, follows_the_servers_answers_line_by_line) {
    // In the first case the "*" after LS marks a list that goes on, so the client stays silent
    // until the second line completes it and shows PLAIN. CAP END waits for 903, and "Logged in
    // as" is held back until 001. Where a failure is played twice, the second 904 or a following
    // 906 gets no answer, since the first has already ended the negotiation. A server that answers
    // 421 gets no CAP END, as it does not know the command.
    const Exchange cases[] = {
        {"a list over two lines, the capability granted and the password right",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv CAP * LS * :multi-prefix away-notify", {}},
          {":srv CAP * LS :sasl=PLAIN,EXTERNAL account-tag", {"CAP REQ :sasl"}},
          {":srv CAP bot ACK :sasl", {"AUTHENTICATE PLAIN"}},
          {"AUTHENTICATE +", {kAnswer}},
          {":srv 900 bot bot!ident@127.0.0.2 robotacc :You are now logged in as robotacc", {}},
          {":srv 903 bot :SASL authentication successful", {"CAP END"}},
          {":srv 001 robotacc :Welcome", {}}},
         {"Connected with TLS (TLSv1.3)", "Logged in as robotacc"}},
        {"a wrong password: one note, then the negotiation ends and registration goes on",
         "TLSv1.2",
         false,
         "s3cret-pass",
         kOpening,
         Then(kUpToTheAnswer, {{":srv 904 bot :SASL authentication failed", {"CAP END"}},
                               {":srv 904 bot :SASL authentication failed", {}},
                               {":srv 001 bot :Welcome", {}}}),
         {"SASL login failed: SASL authentication failed", "Connected with TLS (TLSv1.2)"}},
        {"the mechanisms the server lists before refusing end up in the note",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv CAP * LS :sasl", {"CAP REQ :sasl"}},
          {":srv CAP * ACK :sasl", {"AUTHENTICATE PLAIN"}},
          {":srv 908 bot EXTERNAL :are available SASL mechanisms", {}},
          {":srv 904 bot :SASL authentication failed", {"CAP END"}}},
         {"SASL login failed: SASL authentication failed (the server offers EXTERNAL)"}},
        {"an answer the server finds too long, and a login aborted, end it the same way",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         Then(kUpToTheAnswer, {{":srv 905 bot :SASL message too long", {"CAP END"}},
                               {":srv 906 bot :SASL authentication aborted", {}}}),
         {"SASL login failed: SASL message too long"}},
        {"the capability refused",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv CAP * LS :sasl", {"CAP REQ :sasl"}},
          {":srv CAP * NAK :sasl", {"CAP END"}},
          {"AUTHENTICATE +", {}}},
         {"The server refused the login capability: not logged in"}},
        {"no login offered",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv CAP * LS :multi-prefix away-notify", {"CAP END"}}},
         {"The server offers no SASL login: not logged in"}},
        {"a login offered without PLAIN",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv CAP * LS :sasl=EXTERNAL,SCRAM-SHA-256", {"CAP END"}}},
         {"The server offers no SASL PLAIN login (only EXTERNAL,SCRAM-SHA-256): not logged in"}},
        {"a server that does not know CAP answers 421 and registers us all the same",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv 421 bot CAP :Unknown command", {}}, {":srv 001 bot :Welcome", {}}},
         {"The server does not negotiate capabilities: not logged in",
          "Connected with TLS (TLSv1.3)"}},
        {"a server that ignores CAP welcomes us without a word about it",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv 001 bot :Welcome", {}}, {":srv CAP * LS :sasl", {}}},
         {"The server does not negotiate capabilities: not logged in",
          "Connected with TLS (TLSv1.3)"}},
        {"lines nobody asked for change nothing",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv CAP * ACK :sasl", {}},
          {"AUTHENTICATE +", {}},
          {":srv 903 bot :SASL authentication successful", {}},
          {":srv CAP * NEW :sasl", {}},
          {":srv CAP * LS :sasl", {"CAP REQ :sasl"}},
          {":srv CAP * LS :sasl", {}},
          {"AUTHENTICATE +", {}},
          {":srv CAP * ACK :sasl", {"AUTHENTICATE PLAIN"}},
          {":srv CAP * ACK :sasl", {}}},
         {}},
        {"over plain text the password is not sent",
         "",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv CAP * LS :sasl", {"CAP END"}}, {":srv 001 bot :Welcome", {}}},
         {"The SASL password is not sent over a connection without TLS: not logged in (use TLS, "
          "or allow login without TLS)",
          "Connected without TLS"}},
        {"over plain text when the operator allowed it",
         "",
         true,
         "s3cret-pass",
         kOpening,
         Then(kUpToTheAnswer, {{":srv 903 bot :SASL authentication successful", {"CAP END"}}}),
         {}},
        {"over TLS whose certificate nobody checked the password is not sent",
         "TLSv1.3",
         false,
         "s3cret-pass",
         kOpening,
         {{":srv CAP * LS :sasl", {"CAP END"}}, {":srv 001 bot :Welcome", {}}},
         {"The SASL password is not sent over a connection whose certificate is not verified: "
          "not logged in (verify the certificate, or allow login without TLS)",
          "Connected with TLS (TLSv1.3)"},
         /*unverified=*/true},
        {"over unchecked TLS when the operator allowed login without TLS",
         "TLSv1.3",
         true,
         "s3cret-pass",
         kOpening,
         Then(kUpToTheAnswer, {{":srv 903 bot :SASL authentication successful", {"CAP END"}}}),
         {},
         /*unverified=*/true},
        {"an account without a password",
         "TLSv1.3",
         false,
         "",
         kOpening,
         {{":srv CAP * LS :sasl", {"CAP END"}}},
         {"No password is saved for the SASL account robotacc: not logged in"}},
    };
    for (const Exchange& e : cases)
        RunExchange(e);
}

TEST(SaslLogin, the_password_never_reaches_what_the_owner_is_shown_of_sent_lines) {
    // LoginRun reads just the TLS, login and password fields. The opening, steps and notes stay
    // empty because this test plays the lines itself.
    Exchange e{"", "TLSv1.3", false, "s3cret-pass", {}, {}, {}};
    LoginRun run(e);
    run.s.Connect();
    run.Play(":srv CAP * LS :sasl");
    run.Play(":srv CAP * ACK :sasl");
    run.Play("AUTHENTICATE +");
    // Checked on the wire first; otherwise the checks below would also pass for a client that
    // never sent the password at all.
    ASSERT_EQ(run.s.Server().Written().back(), kAnswer);  // it did go out
    EXPECT_EQ(run.shown.back(), "AUTHENTICATE ****");
    for (const std::string& line : run.shown) {
        EXPECT_EQ(line.find("s3cret-pass"), std::string::npos) << line;
        // The nine bytes of "robotacc" and its zero byte fill exactly twelve base64 characters.
        // The encoded answer therefore starts with this text whatever password follows, and
        // finding it in any shown line gives the answer away.
        EXPECT_EQ(line.find("cm9ib3RhY2MA"), std::string::npos) << line;
    }
}

TEST(SaslLogin, the_welcome_names_the_nick_the_server_gave_us) {
    Exchange e{"", "TLSv1.3", false, "s3cret-pass", {}, {}, {}};
    LoginRun run(e);
    run.s.Connect();
    // The client asked for "bot", but the first parameter of 001 is the name the server
    // registered, and that one counts from here on.
    run.Play(":srv 001 robotacc :Welcome to the network");
    EXPECT_EQ(run.s.client.CurrentNick, "robotacc");
    EXPECT_EQ(run.s.client.Nick(), "robotacc");
    // Fatal, because the next check reads through the pointer.
    ASSERT_NE(run.s.client.OwnUser, nullptr);
    EXPECT_EQ(run.s.client.OwnUser->Nick, "robotacc");
    // The client's own entry must be renamed and not added a second time, or the user list would
    // keep somebody called "bot" who is not there.
    EXPECT_EQ(run.s.client.Users.Find("bot"), nullptr);
}

TEST(SaslLogin, after_the_welcome_the_owner_hears_how_the_connection_is_secured) {
    struct Case {
        const char* name;
        std::string tlsProtocol;
        std::string account;
        std::vector<std::string> notes;
    };
    // The first and the last case both run over plain text, yet "Connected without TLS" is said
    // just where an account is set. In the last case no CAP line is played either, and the note
    // still names the missing TLS as the reason, not the server's silence.
    const Case cases[] = {
        {"neither TLS nor a login: quiet, as always", "", "", {}},
        {"TLS without a login", "TLSv1.3", "", {"Connected with TLS (TLSv1.3)"}},
        {"a login over plain text that was not allowed",
         "",
         "robotacc",
         {"The SASL password is not sent over a connection without TLS: not logged in (use TLS, "
          "or allow login without TLS)",
          "Connected without TLS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange e{"", c.tlsProtocol, false, "s3cret-pass", {}, {}, {}};
        LoginRun run(e);
        // Replaces the account LoginRun has set. It has to happen before Connect, since an empty
        // account means that no login is wanted on this connection.
        run.s.client.SaslAccount = c.account;
        run.s.Connect();
        run.Play(":srv 001 bot :Welcome");
        EXPECT_EQ(run.notes, c.notes);
    }
}

TEST(SaslLogin, a_new_connection_starts_a_new_negotiation) {
    Exchange e{"", "TLSv1.3", false, "s3cret-pass", {}, {}, {}};
    LoginRun run(e);
    run.s.Connect();
    run.Play(":srv CAP * LS :sasl");
    // Connects again while the first connection's CAP REQ is still unanswered. What the server has
    // recorded then starts afresh with the new opening.
    run.s.Connect();
    EXPECT_EQ(run.s.Server().Written(), kOpening);
    // This ACK would have fitted the request of the first connection. The new negotiation has
    // asked for nothing yet, so acting on it would start a login out of turn; the LS after it must
    // bring a fresh request.
    EXPECT_EQ(run.Play(":srv CAP * ACK :sasl"), std::vector<std::string>{});
    EXPECT_EQ(run.Play(":srv CAP * LS :sasl"), std::vector<std::string>{"CAP REQ :sasl"});
}

// The negotiation reads a numeric as the dispatcher does, so that a line the client takes for the
// welcome also ends a negotiation the server ignored.
TEST(CapNegotiation, reads_numerics_as_the_dispatcher_does) {
    const char* const kIgnored = "The server does not negotiate capabilities: not logged in";
    // Leading zeros do not matter up to nine digits: "1", "001" and "000000001" all count as the
    // welcome, and "0421" as 421. A tenth digit or a sign makes the word no numeric, and the
    // negotiation carries on.
    struct Case {
        const char* name;
        const char* line;
        std::vector<std::string> notes;
    } cases[] = {
        {"the welcome", ":srv 001 bot :Welcome", {kIgnored}},
        {"the welcome without its zeros", ":srv 1 bot :Welcome", {kIgnored}},
        {"the welcome in nine digits", ":srv 000000001 bot :Welcome", {kIgnored}},
        {"ten digits are no numeric", ":srv 0000000001 bot :Welcome", {}},
        {"a signed number is no numeric", ":srv +1 bot :Welcome", {}},
        {"CAP unknown, without its zero", ":srv 0421 bot CAP :Unknown command", {kIgnored}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Driven without a client: OnLine hands back the lines to send and the notes to give, and
        // leaves both to its caller. No network or event handler is needed here.
        irc::CapNegotiation negotiation;
        negotiation.Begin("robotacc", "s3cret-pass");
        const irc::CapNegotiation::Reply reply = negotiation.OnLine(irc::ParseLine(c.line));
        EXPECT_EQ(reply.notes, c.notes);
        // Nothing is sent in any case, not even CAP END where the negotiation ends, because the
        // server has shown that it takes no part in it.
        EXPECT_EQ(reply.send, std::vector<std::string>{});
        // In this table a note and the end of the negotiation go together, so an empty list of
        // notes means it must still be running.
        EXPECT_EQ(negotiation.Negotiating(), c.notes.empty());
    }
}

TEST(ShownLine, hides_the_argument_of_authenticate_only) {
    struct Case {
        const char* name;
        const char* line;
        const char* shown;
    };
    // The command is compared as a whole word and without regard to case, while the shown line
    // keeps the spelling that was typed. "AUTHENTICATED x" and a message that merely mentions the
    // command stay readable, and the command alone has nothing to hide.
    const Case cases[] = {
        {"empty", "", ""},
        {"a blank", " ", " "},
        {"the answer", "AUTHENTICATE cm9ib3RhY2M=", "AUTHENTICATE ****"},
        {"typed in small letters", "authenticate secret", "authenticate ****"},
        {"the command alone", "AUTHENTICATE", "AUTHENTICATE"},
        {"a message about it", "PRIVMSG #a :AUTHENTICATE x", "PRIVMSG #a :AUTHENTICATE x"},
        {"a longer command word", "AUTHENTICATED x", "AUTHENTICATED x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(irc::ShownLine(c.line), c.shown);
    }
}

// A plain decoder, written apart from the encoder under test.
std::string FromBase64(const std::string& text) {
    // The place of a character in this string is its six-bit value: 'A' is 0 and '/' is 63.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        // Padding carries no data. Bits still waiting at this point are filler and are dropped:
        // "AAA=" gives 18 bits, of which 16 become two zero bytes.
        if (c == '=')
            break;
        // The text must hold characters of the alphabet and nothing else, as find has no six-bit
        // value for others. Old bits may run off the top, because just the lowest ones are read
        // below.
        bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
        count += 6;
        // One test per character is enough. At most six bits are left over from before, so the
        // count never passes 12 and a second whole byte cannot be waiting.
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

TEST(PlainAnswer, comes_in_pieces_of_400_with_a_plus_after_a_full_last_piece) {
    struct Case {
        const char* name;
        std::size_t passwordLength;  // with the account "a": 4 bytes more before encoding
        std::vector<std::size_t> pieceLengths;
    };
    // With the account "a" the message is "a", a zero byte, "a", a zero byte and the password. A
    // password of 296 makes 300 bytes, which is exactly 400 characters; a full piece tells the
    // server that more follows, so a lone "+" has to close it. One byte more makes 301 bytes and
    // 404 characters, and the short piece of 4 ends the answer by itself.
    const Case cases[] = {
        {"a short answer is one piece", 8, {16}},
        {"exactly 400 characters need a plus after them", 296, {400, 1}},
        {"one byte more spills into a second piece", 297, {400, 4}},
        {"two full pieces", 596, {400, 400, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string password(c.passwordLength, 'p');
        const std::vector<std::string> pieces = irc::PlainAnswer("a", password);
        std::vector<std::size_t> lengths;
        std::string joined;
        for (const std::string& piece : pieces) {
            lengths.push_back(piece.size());
            // A "+" is also a base64 character, so the closing mark is recognised by being the
            // whole piece. Encoded data cannot look like that, since its length is a multiple of
            // four.
            if (piece != "+")
                joined += piece;
        }
        EXPECT_EQ(lengths, c.pieceLengths);
        // The length 4 is given explicitly because the text holds zero bytes; without it the
        // string would end after the first "a".
        EXPECT_EQ(FromBase64(joined), std::string("a\0a\0", 4) + password);
    }
    // Empty names and an empty password still leave the two zero bytes between them, so the answer
    // is never empty.
    EXPECT_EQ(irc::PlainAnswer("", "").back(), "AAA=");
}

}  // namespace

namespace {

// A client without an account (or with the one given) on a scripted server: the notes it gives
// and the lines it sends in answer to each server line.
struct Negotiation {
    const char* name;
    std::string account;
    std::string mechanism;
    std::string certificate;  // PEM text; only whether it is empty matters here
    bool required;
    std::vector<Step> steps;
    std::vector<std::string> notes;
};

// Works as RunExchange does, but over verified TLS with a fixed password, and varies the account,
// the mechanism and the certificate instead.
void RunNegotiation(const Negotiation& n) {
    SCOPED_TRACE(n.name);
    Exchange e{"", "TLSv1.3", false, "s3cret-pass", {}, {}, {}};
    LoginRun run(e);
    // From here to Connect the values of the case replace those LoginRun has set. Set later, they
    // would come after the opening has gone out.
    run.s.client.SaslAccount = n.account;
    run.s.client.SaslMechanism = n.mechanism;
    run.s.client.SaslRequired = n.required;
    run.s.client.Tls.clientCertificate = n.certificate;
    run.s.Connect();
    // The opening is the same with and without an account, since the tags are worth asking for
    // even when nobody logs in.
    EXPECT_EQ(run.s.Server().Written(), kOpening);
    for (const Step& step : n.steps) {
        SCOPED_TRACE(step.serverLine);
        EXPECT_EQ(run.Play(step.serverLine), step.answer);
    }
    EXPECT_EQ(run.notes, n.notes);
}

}  // namespace

TEST(CapNegotiation, every_connection_asks_and_takes_what_it_uses) {
    // The first case offers "server-time message-tags" and is asked for "message-tags
    // server-time": the request follows the client's order, not the server's. The sasl in its
    // first line is passed over because no account is set. Where a login cannot be had but tags
    // are offered, the note is given and the tags are still requested. With EXTERNAL the
    // certificate proves the identity, so the "+" sent back stands for an empty answer.
    const Negotiation cases[] = {
        {"no account: the tags and the server's time when offered",
         "",
         "PLAIN",
         "",
         false,
         {{":srv CAP * LS * :multi-prefix sasl=PLAIN", {}},
          {":srv CAP * LS :server-time message-tags", {"CAP REQ :message-tags server-time"}},
          {":srv CAP * ACK :message-tags server-time", {"CAP END"}},
          {":srv 001 bot :Welcome", {}}},
         {"Connected with TLS (TLSv1.3)"}},
        {"no account, nothing we use: the negotiation ends at once",
         "",
         "PLAIN",
         "",
         false,
         {{":srv CAP * LS :multi-prefix away-notify", {"CAP END"}}},
         {}},
        {"no account and a server without CAP: nothing changes, nothing is said",
         "",
         "PLAIN",
         "",
         false,
         {{":srv 421 bot CAP :Unknown command", {}}, {":srv 001 bot :Welcome", {}}},
         {"Connected with TLS (TLSv1.3)"}},
        {"a refused request ends the negotiation without a word when no login hangs on it",
         "",
         "PLAIN",
         "",
         false,
         {{":srv CAP * LS :message-tags", {"CAP REQ :message-tags"}},
          {":srv CAP * NAK :message-tags", {"CAP END"}}},
         {}},
        {"a login asks for the tags and the login in one request",
         "robotacc",
         "PLAIN",
         "",
         false,
         {{":srv CAP * LS :sasl=PLAIN message-tags", {"CAP REQ :message-tags sasl"}},
          {":srv CAP * ACK :message-tags sasl", {"AUTHENTICATE PLAIN"}},
          {"AUTHENTICATE +", {kAnswer}},
          {":srv 903 bot :SASL authentication successful", {"CAP END"}}},
         {}},
        {"no login offered: the tags are still taken",
         "robotacc",
         "PLAIN",
         "",
         false,
         {{":srv CAP * LS :message-tags", {"CAP REQ :message-tags"}},
          {":srv CAP * ACK :message-tags", {"CAP END"}}},
         {"The server offers no SASL login: not logged in"}},
        {"by certificate: EXTERNAL, and an empty answer",
         "robotacc",
         "EXTERNAL",
         "PEM",
         false,
         {{":srv CAP * LS :sasl=PLAIN,EXTERNAL", {"CAP REQ :sasl"}},
          {":srv CAP * ACK :sasl", {"AUTHENTICATE EXTERNAL"}},
          {"AUTHENTICATE +", {"AUTHENTICATE +"}},
          {":srv 900 bot bot!ident@host robotacc :You are now logged in as robotacc", {}},
          {":srv 903 bot :SASL authentication successful", {"CAP END"}},
          {":srv 001 robotacc :Welcome", {}}},
         {"Connected with TLS (TLSv1.3)", "Logged in as robotacc"}},
        {"by certificate where the server offers passwords only",
         "robotacc",
         "EXTERNAL",
         "PEM",
         false,
         {{":srv CAP * LS :sasl=PLAIN", {"CAP END"}}},
         {"The server offers no SASL EXTERNAL login (only PLAIN): not logged in"}},
        {"by certificate without one: no login is tried",
         "robotacc",
         "EXTERNAL",
         "",
         false,
         {{":srv CAP * LS :sasl", {"CAP END"}}},
         {"A login by certificate needs TLS and a client certificate: not logged in"}},
    };
    for (const Negotiation& n : cases)
        RunNegotiation(n);
}

TEST(CapNegotiation, a_required_login_that_fails_gives_the_connection_up) {
    // The operator's note and the reason passed to OnConnectionLost are the same text, so one
    // constant serves both checks.
    const char* const kGivenUp = "The login is required: the connection is given up";
    // In the tables above a 904 is answered with CAP END; here the same line must be answered with
    // nothing, because CAP END would let the registration go on without the account. In the second
    // case message-tags is on offer, but it is not requested once the login is known to be
    // impossible.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> notes;
    } cases[] = {
        {"a wrong password",
         Then(kUpToTheAnswer, {{":srv 904 bot :SASL authentication failed", {}}}),
         {"SASL login failed: SASL authentication failed", kGivenUp}},
        {"no login offered",
         {{":srv CAP * LS :message-tags", {}}},
         {"The server offers no SASL login: not logged in", kGivenUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange e{"", "TLSv1.3", false, "s3cret-pass", {}, {}, {}};
        LoginRun run(e);
        std::vector<std::string> lost;
        // Every call is collected, so the comparison at the end also shows that the loss is
        // reported once and not again when the connection closes.
        run.s.client.Events.OnConnectionLost = [&](irc::TIdIRC&, const std::string& reason) {
            lost.push_back(reason);
        };
        run.s.client.SaslRequired = true;
        run.s.Connect();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.serverLine);
            EXPECT_EQ(run.Play(step.serverLine), step.answer);
        }
        EXPECT_EQ(run.notes, c.notes);
        EXPECT_FALSE(run.s.client.IsConnected());
        EXPECT_EQ(lost, std::vector<std::string>{kGivenUp});
    }
}

// A server that starts the negotiation and then says nothing more holds our registration; after
// 15 s the robot goes on without the account, or gives the connection up when it must log in.
TEST(CapNegotiation, a_login_that_never_answers_ends_after_15_s) {
    // Both cases stop at the same point and differ in SaslRequired alone; sentAfter holds what the
    // client writes when the time limit is reached.
    struct Case {
        const char* name;
        bool required;
        std::vector<std::string> sentAfter;
        bool connectedAfter;
        std::vector<std::string> notes;
    } cases[] = {
        {"going on without the account",
         false,
         {"CAP END"},
         true,
         {"The server did not finish the login within 15 s: not logged in"}},
        {"giving the connection up",
         true,
         {},
         false,
         {"The server did not finish the login within 15 s: not logged in",
          "The login is required: the connection is given up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange e{"", "TLSv1.3", false, "s3cret-pass", {}, {}, {}};
        LoginRun run(e);
        run.s.client.SaslRequired = c.required;
        run.s.Connect();
        // These two lines bring the client to the point where AUTHENTICATE PLAIN is sent and the
        // server's "+" is due. It never comes, so nothing but the clock can end the negotiation.
        run.Play(":srv CAP * LS :sasl");
        run.Play(":srv CAP * ACK :sasl");
        const std::size_t before = run.s.Server().Written().size();
        // One millisecond short of the limit nothing may happen; the single millisecond added
        // below must then be enough. Together the two steps pin the limit exactly.
        run.s.clock.Advance(irc::CapNegotiation::kPatienceMs - 1);
        EXPECT_EQ(run.s.Server().Written().size(), before);
        EXPECT_TRUE(run.notes.empty());
        run.s.clock.Advance(1);
        const std::vector<std::string> written = run.s.Server().Written();
        // Just the lines written since the limit was reached: CAP END when the login is optional,
        // nothing when it is required.
        EXPECT_EQ(std::vector<std::string>(written.begin() + static_cast<std::ptrdiff_t>(before),
                                           written.end()),
                  c.sentAfter);
        EXPECT_EQ(run.s.client.IsConnected(), c.connectedAfter);
        EXPECT_EQ(run.notes, c.notes);
    }
}

TEST(CapNegotiation, a_negotiation_that_ended_in_time_is_left_alone_by_the_time_limit) {
    Exchange e{"", "TLSv1.3", false, "s3cret-pass", {}, {}, {}};
    LoginRun run(e);
    run.s.Connect();
    for (const Step& step : kUpToTheAnswer)
        run.Play(step.serverLine);
    run.Play(":srv 903 bot :SASL authentication successful");
    // CAP END is already among these lines, so a second one sent by a time limit that was still
    // running would show up as growth.
    const std::size_t before = run.s.Server().Written().size();
    // Twice the limit, so that it has passed wherever in the negotiation it began to count.
    run.s.clock.Advance(irc::CapNegotiation::kPatienceMs * 2);
    EXPECT_EQ(run.s.Server().Written().size(), before);
    // No welcome is played here, hence not even the note about TLS is due. Anything in the list
    // would come from the time limit.
    EXPECT_TRUE(run.notes.empty());
}

TEST(CapNegotiation, the_servers_strict_transport_policy_reaches_the_owner_first) {
    // Plain text, because a policy that names a port tells a client without TLS where to connect
    // again with it.
    Exchange e{"", "", false, "s3cret-pass", {}, {}, {}};
    LoginRun run(e);
    // Without an account no login is in play, which shows that the policy is passed on for an
    // ordinary connection too.
    run.s.client.SaslAccount.clear();
    std::vector<std::string> policies;
    // The owner closes the connection from inside the handler, while the client is still working
    // on the CAP LS line. The client has to notice this when the handler returns.
    run.s.client.Events.OnStsPolicy = [&](irc::TIdIRC& client, const std::string& value) {
        policies.push_back(value);
        client.CloseConnection(true);  // the owner leaves for TLS
    };
    run.s.Connect();
    // message-tags would normally bring a CAP REQ. None may follow here, as the policy is handed
    // over before any request and the connection is gone by then.
    EXPECT_EQ(run.Play(":srv CAP * LS :sts=port=6697,duration=300 message-tags"),
              std::vector<std::string>{});
    // The owner gets the value without its "sts=" in front, and gets it once.
    EXPECT_EQ(policies, std::vector<std::string>{"port=6697,duration=300"});
}
