// Capability negotiation as far as a SASL PLAIN login needs it, and the login itself, as a plain
// exchange of lines: no connection, no client. The exchange it follows:
//
//   us:     CAP LS 302, then NICK and USER as always
//   server: CAP * LS * :a b c             ("*" before the list: more lines follow)
//   server: CAP * LS :sasl d
//   us:     CAP REQ :sasl                 (or CAP END when sasl is not offered)
//   server: CAP * ACK :sasl               (or NAK: CAP END, no login)
//   us:     AUTHENTICATE PLAIN
//   server: AUTHENTICATE +
//   us:     AUTHENTICATE <base64 of account NUL account NUL password>
//   server: 900 (logged in as) and 903 (done), or 904/905 (failed), 902/906/907
//   us:     CAP END
//
// A server that does not know CAP answers 421 or nothing at all and welcomes the client with 001
// as before; the negotiation then simply ends.
#pragma once

#include <cstdint>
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
    };

    // Starts a negotiation that logs in with account and password; returns the line to send
    // before NICK and USER.
    std::string Begin(std::string account, std::string password);
    // No negotiation: the classic registration.
    void Reset();

    // One received line.
    Reply OnLine(const ParsedLine& line);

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

    Stage stage_ = Stage::Off;
    bool loginWanted_ = false;
    std::string account_;
    std::string password_;
    std::string offered_;  // the capability lists of LS, blank-separated
    std::string mechanisms_;
    std::string loggedInAs_;
};

// PLAIN's answer: base64 of authorization identity, NUL, account, NUL, password, sent in pieces
// of at most 400 characters; a piece of exactly 400 is followed by "+" so that the server knows
// the answer is complete. Each returned text is the argument of one AUTHENTICATE line.
std::vector<std::string> PlainAnswer(std::string_view account, std::string_view password);

// An outgoing line as the operator may see it: the argument of AUTHENTICATE, which can carry
// the password, is replaced by "****".
std::string ShownLine(std::string_view line);

}  // namespace irc
