// Capability negotiation and the SASL login (PLAIN or EXTERNAL), as a plain exchange of lines: no
// connection, no client. Every connection negotiates; the exchange it follows:
//
//   us:     CAP LS 302, then NICK and USER as always
//   server: CAP * LS * :a b c             ("*" before the list: more lines follow)
//   server: CAP * LS :sasl message-tags d
//   us:     CAP REQ :message-tags sasl    (what we use of the offer; CAP END when nothing)
//   server: CAP * ACK :message-tags sasl  (or NAK: CAP END, no login)
//   us:     AUTHENTICATE PLAIN            (or EXTERNAL: the certificate of the TLS handshake)
//   server: AUTHENTICATE +
//   us:     AUTHENTICATE <base64 of account NUL account NUL password>   (EXTERNAL: "+")
//   server: 900 (logged in as) and 903 (done), or 904/905 (failed), 902/906/907
//   us:     CAP END
//
// A server that does not know CAP answers 421 or nothing at all and welcomes the client with 001
// as before; the negotiation then simply ends. A server that starts the negotiation and then
// stalls holds our registration: after kPatienceMs the owner calls OnTimeout, which ends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "irc/parsedline.h"

namespace irc {

class CapNegotiation {
  public:
    // What the client should do after a line: lines to send, notes for the operator.
    struct Reply {
        std::vector<std::string> send;
        std::vector<std::string> notes;
        // The login was required and did not succeed: the owner gives the connection up.
        bool giveUp = false;
        // The value of an "sts" capability in the server's list, when it offers one.
        std::optional<std::string> sts;
    };

    enum class Mechanism { Plain, External };
    struct Login {
        std::string account;
        std::string password;  // not used by EXTERNAL
        Mechanism mechanism = Mechanism::Plain;
        bool required = false;  // no login, no connection
    };

    // How long the server may take from our CAP LS to the end of the negotiation.
    static constexpr std::uint32_t kPatienceMs = 15000;

    // Starts a negotiation without a login; returns the line to send before NICK and USER.
    std::string Begin();
    // Starts a negotiation that logs in.
    std::string Begin(Login login);
    // Starts a negotiation that logs in with PLAIN.
    std::string Begin(std::string account, std::string password);
    // No negotiation: the classic registration.
    void Reset();

    // One received line.
    Reply OnLine(const ParsedLine& line);
    // kPatienceMs have passed since Begin: a negotiation the server started and has not finished
    // ends here, without the login.
    Reply OnTimeout();
    // The capability was granted on this connection.
    bool Enabled(std::string_view capability) const;

    // A login was asked for on this connection.
    bool LoginWanted() const { return loginWanted_; }
    // The account the server says we are logged in as (numeric 900), or empty.
    const std::string& LoggedInAs() const { return loggedInAs_; }
    // The negotiation still waits for the server.
    bool Negotiating() const;

  private:
    enum class Stage { Off, WaitingForList, WaitingForAck, WaitingForChallenge, WaitingForResult };

    Reply OnCap(const ParsedLine& line);
    Reply OnListComplete();
    Reply OnLoginNumeric(std::int32_t code, const ParsedLine& line);
    // The server does not know CAP (421) or ignored it (welcomed us anyway).
    Reply Unsupported();
    // Ends the negotiation: CAP END, and a note when there is something to tell.
    Reply Finish(std::string note = {});
    // Ends the negotiation without the login it was to make.
    Reply FinishNotLoggedIn(std::string note);

    Stage stage_ = Stage::Off;
    bool loginWanted_ = false;
    Login login_;
    std::string enabled_;  // the granted capabilities, blank-separated
    std::string offered_;  // the capability lists of LS, blank-separated
    std::string mechanisms_;
    std::string loggedInAs_;
};

// PLAIN's answer: base64 of authorization identity, NUL, account, NUL, password, sent in pieces
// of at most 400 characters; a piece of exactly 400 is followed by "+" so that the server knows
// the answer is complete. Each returned text is the argument of one AUTHENTICATE line.
// The mechanism a setting names: "EXTERNAL" (in any letter case), else PLAIN.
CapNegotiation::Mechanism MechanismNamed(std::string_view name);

std::vector<std::string> PlainAnswer(std::string_view account, std::string_view password);

// An outgoing line as the operator may see it: the argument of AUTHENTICATE, which can carry
// the password, is replaced by "****".
std::string ShownLine(std::string_view line);

}  // namespace irc
