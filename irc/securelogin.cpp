// The client's side of the capability negotiation and the login while registering: the lines the
// negotiation asks for, its time limit, the server's strict-transport policy, and what the owner
// is told about the connection after the welcome.
#include "irc/idirc.h"
#include "irc/transport.h"

namespace irc {

std::string TIdIRC::BeginLogin() {
    negotiation_.Reset();
    // Every connection asks what the server offers; one that knows nothing of it registers us
    // all the same.
    negotiationTimer_ = timers_();
    negotiationTimer_->Start(static_cast<std::int32_t>(CapNegotiation::kPatienceMs), [this] {
        if (IsConnected())
            FollowNegotiation(negotiation_.OnTimeout());
    });
    const CapNegotiation::Mechanism mechanism = MechanismNamed(SaslMechanism);
    if (SaslAccount.empty())
        return negotiation_.Begin();
    const auto notLoggedIn = [this](const std::string& note) {
        CallWhenBound(Events.OnOperatorNote, *this, note);
        return negotiation_.Begin();
    };
    if (mechanism == CapNegotiation::Mechanism::External) {
        // The certificate is the proof: it goes in the TLS handshake and nowhere else.
        if (connection_.TlsProtocol().empty() || Tls.clientCertificate.empty())
            return notLoggedIn(
                "A login by certificate needs TLS and a client certificate: not "
                "logged in");
        return negotiation_.Begin(
            CapNegotiation::Login{SaslAccount, std::string(), mechanism, SaslRequired});
    }
    if (SaslPassword.empty())
        return notLoggedIn("No password is saved for the SASL account " + SaslAccount +
                           ": not logged in");
    // Without TLS the password would cross the network readable by anyone on the way; with TLS
    // whose certificate is not checked it would go to whoever answered the handshake. Only the
    // operator's explicit consent lets it go either way.
    if (!SaslWithoutTLS) {
        if (connection_.TlsProtocol().empty())
            return notLoggedIn(
                "The SASL password is not sent over a connection without TLS: not "
                "logged in (use TLS, or allow login without TLS)");
        if (!Tls.verify)
            return notLoggedIn(
                "The SASL password is not sent over a connection whose "
                "certificate is not verified: not logged in (verify the "
                "certificate, or allow login without TLS)");
    }
    return negotiation_.Begin(
        CapNegotiation::Login{SaslAccount, SaslPassword, mechanism, SaslRequired});
}

void TIdIRC::FollowLogin(const ParsedLine& line) {
    FollowNegotiation(negotiation_.OnLine(line));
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

void TIdIRC::StopNegotiationTimer() {
    if (negotiationTimer_)
        negotiationTimer_->Stop();
}

void TIdIRC::FollowNegotiation(const CapNegotiation::Reply& reply) {
    if (!negotiation_.Negotiating())
        StopNegotiationTimer();
    for (const std::string& note : reply.notes)
        CallWhenBound(Events.OnOperatorNote, *this, note);
    // The policy comes first: the owner may leave this plain connection for a secure one.
    if (reply.sts) {
        CallWhenBound(Events.OnStsPolicy, *this, *reply.sts);
        if (!IsConnected())
            return;
    }
    if (reply.giveUp) {
        const std::string note = "The login is required: the connection is given up";
        GaveUp(note);
        return;
    }
    for (const std::string& sent : reply.send)
        SendRaw(sent);
}

}  // namespace irc
