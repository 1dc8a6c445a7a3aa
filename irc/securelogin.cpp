// The client's side of the login while registering: whether to negotiate at all, the lines the
// negotiation asks for, and what the owner is told about the connection after the welcome.
#include "irc/idirc.h"
#include "irc/transport.h"

namespace irc {

std::string TIdIRC::BeginLogin() {
    negotiation_.Reset();
    if (SaslAccount.empty())
        return {};
    if (SaslPassword.empty()) {
        CallWhenBound(
            Events.OnOperatorNote, *this,
            "No password is saved for the SASL account " + SaslAccount + ": not logged in");
        return {};
    }
    // Without TLS the password would cross the network readable by anyone on the way; with TLS
    // whose certificate is not checked it would go to whoever answered the handshake. Only the
    // operator's explicit consent lets it go either way.
    if (!SaslWithoutTLS) {
        if (connection_.TlsProtocol().empty()) {
            CallWhenBound(
                Events.OnOperatorNote, *this,
                std::string("The SASL password is not sent over a connection without TLS: not "
                            "logged in (use TLS, or allow login without TLS)"));
            return {};
        }
        if (!Tls.verify) {
            CallWhenBound(Events.OnOperatorNote, *this,
                          std::string("The SASL password is not sent over a connection whose "
                                      "certificate is not verified: not logged in (verify the "
                                      "certificate, or allow login without TLS)"));
            return {};
        }
    }
    return negotiation_.Begin(SaslAccount, SaslPassword);
}

void TIdIRC::FollowLogin(const ParsedLine& line) {
    const CapNegotiation::Reply reply = negotiation_.OnLine(line);
    for (const std::string& note : reply.notes)
        CallWhenBound(Events.OnOperatorNote, *this, note);
    for (const std::string& sent : reply.send)
        SendRaw(sent);
    if (line.Numeric() != 1)  // the welcome
        return;
    const std::string protocol = connection_.TlsProtocol();
    // A profile that asks for neither TLS nor a login connects as it always did, quietly.
    if (protocol.empty() && SaslAccount.empty())
        return;
    CallWhenBound(Events.OnOperatorNote, *this,
                  protocol.empty() ? std::string("Connected without TLS")
                                   : "Connected with TLS (" + protocol + ")");
    if (!negotiation_.LoggedInAs().empty())
        CallWhenBound(Events.OnOperatorNote, *this, "Logged in as " + negotiation_.LoggedInAs());
}

}  // namespace irc
