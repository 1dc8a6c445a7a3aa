// The capability and SASL exchange. Lines the negotiation did not ask for (an ACK without a
// request, a list after the negotiation, a result without a login) change nothing: a server may
// send CAP NEW or DEL at any time, and a confused or hostile one must not make us send the
// password or end a negotiation twice.
#include "irc/capnegotiation.h"

#include <cstdint>

#include "platform/asciicase.h"

namespace irc {
namespace {

constexpr std::size_t kAuthenticateChunk = 400;

std::string Base64(std::string_view data) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const std::uint32_t n = (static_cast<std::uint8_t>(data[i]) << 16) |
                                (static_cast<std::uint8_t>(data[i + 1]) << 8) |
                                static_cast<std::uint8_t>(data[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<std::uint8_t>(data[i]) << 16;
        if (rest == 2)
            n |= static_cast<std::uint8_t>(data[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The blank-separated entries of a capability list, each "name" or "name=value".
bool Offers(std::string_view list, std::string_view name, std::string_view& value) {
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        const std::string_view entry = list.substr(0, blank);
        const std::size_t equals = entry.find('=');
        if (entry.substr(0, equals) == name) {
            value =
                equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
            return true;
        }
        if (blank == std::string_view::npos)
            break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

// The capabilities we use when the server offers them, in the order we ask for them.
constexpr std::string_view kWanted[] = {"message-tags", "server-time"};

// A mechanism list such as "PLAIN,EXTERNAL" names the mechanism.
bool NamesMechanism(std::string_view mechanisms, std::string_view mechanism) {
    while (true) {
        const std::size_t comma = mechanisms.find(',');
        if (mechanisms.substr(0, comma) == mechanism)
            return true;
        if (comma == std::string_view::npos)
            return false;
        mechanisms.remove_prefix(comma + 1);
    }
}

std::string_view MechanismName(CapNegotiation::Mechanism mechanism) {
    return mechanism == CapNegotiation::Mechanism::External ? "EXTERNAL" : "PLAIN";
}

}  // namespace

CapNegotiation::Mechanism MechanismNamed(std::string_view name) {
    return platform::SameNameAscii(name, "EXTERNAL") ? CapNegotiation::Mechanism::External
                                                     : CapNegotiation::Mechanism::Plain;
}

std::vector<std::string> PlainAnswer(std::string_view account, std::string_view password) {
    std::string message;
    message.append(account).append(1, '\0').append(account).append(1, '\0').append(password);
    const std::string encoded = Base64(message);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < encoded.size(); at += kAuthenticateChunk)
        pieces.push_back(encoded.substr(at, kAuthenticateChunk));
    if (pieces.empty() || pieces.back().size() == kAuthenticateChunk)
        pieces.emplace_back("+");
    return pieces;
}

std::string ShownLine(std::string_view line) {
    constexpr std::string_view kCommand = "AUTHENTICATE";
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos ||
        !platform::SameNameAscii(line.substr(0, blank), kCommand))
        return std::string(line);
    return std::string(line.substr(0, blank)) + " ****";
}

std::string CapNegotiation::Begin() {
    Reset();
    stage_ = Stage::WaitingForList;
    return "CAP LS 302";
}

std::string CapNegotiation::Begin(Login login) {
    std::string opening = Begin();
    login_ = std::move(login);
    loginWanted_ = true;
    return opening;
}

std::string CapNegotiation::Begin(std::string account, std::string password) {
    return Begin(Login{std::move(account), std::move(password), Mechanism::Plain, false});
}

void CapNegotiation::Reset() {
    stage_ = Stage::Off;
    loginWanted_ = false;
    login_ = Login{};
    enabled_.clear();
    offered_.clear();
    mechanisms_.clear();
    loggedInAs_.clear();
}

bool CapNegotiation::Negotiating() const {
    return stage_ != Stage::Off;
}

CapNegotiation::Reply CapNegotiation::OnLine(const ParsedLine& line) {
    if (platform::SameNameAscii(line.command, "CAP"))
        return OnCap(line);
    if (platform::SameNameAscii(line.command, "AUTHENTICATE")) {
        if (stage_ != Stage::WaitingForChallenge || line.Param(1) != "+")
            return {};
        stage_ = Stage::WaitingForResult;
        Reply reply;
        if (login_.mechanism == Mechanism::External) {
            // The certificate of the handshake is the proof; the answer names no one else.
            reply.send.emplace_back("AUTHENTICATE +");
            return reply;
        }
        for (const std::string& piece : PlainAnswer(login_.account, login_.password))
            reply.send.push_back("AUTHENTICATE " + piece);
        return reply;
    }
    const std::int32_t code = line.Numeric().value_or(-1);
    if (code == 1) {
        // Welcomed while still waiting for the list: the server ignored CAP.
        return stage_ == Stage::WaitingForList ? Unsupported() : Reply{};
    }
    if (code == 421 && platform::SameNameAscii(line.Param(2), "CAP")) {
        return stage_ == Stage::WaitingForList ? Unsupported() : Reply{};
    }
    if (code >= 900 && code <= 908)
        return OnLoginNumeric(code, line);
    return {};
}

CapNegotiation::Reply CapNegotiation::OnCap(const ParsedLine& line) {
    const std::string& sub = line.Param(2);
    if (platform::SameNameAscii(sub, "LS")) {
        if (stage_ != Stage::WaitingForList)
            return {};
        // "CAP * LS * :list" is one of several lines; "CAP * LS :list" the last one.
        const bool more = line.Param(3) == "*";
        const std::string& list = more ? line.Param(4) : line.Param(3);
        if (!offered_.empty() && !list.empty())
            offered_ += ' ';
        offered_ += list;
        if (more)
            return {};
        return OnListComplete();
    }
    if (platform::SameNameAscii(sub, "ACK")) {
        if (stage_ != Stage::WaitingForAck)
            return {};
        const std::string& granted = line.Param(3);
        if (!enabled_.empty() && !granted.empty())
            enabled_ += ' ';
        enabled_ += granted;
        std::string_view value;
        if (!loginWanted_ || !Offers(granted, "sasl", value))
            return Finish();
        stage_ = Stage::WaitingForChallenge;
        Reply reply;
        reply.send.push_back("AUTHENTICATE " + std::string(MechanismName(login_.mechanism)));
        return reply;
    }
    if (platform::SameNameAscii(sub, "NAK")) {
        if (stage_ != Stage::WaitingForAck)
            return {};
        // A request is granted whole or not at all: nothing of it is enabled.
        if (!loginWanted_)
            return Finish();
        return FinishNotLoggedIn("The server refused the login capability: not logged in");
    }
    return {};
}

bool CapNegotiation::Enabled(std::string_view capability) const {
    std::string_view value;
    return Offers(enabled_, capability, value);
}

CapNegotiation::Reply CapNegotiation::OnTimeout() {
    // A server that never answered CAP LS welcomes us (or not) on its own; only a negotiation
    // it started holds the registration.
    if (stage_ == Stage::Off || stage_ == Stage::WaitingForList)
        return {};
    if (!loginWanted_)
        return Finish("The server did not finish the capability negotiation within 15 s");
    return FinishNotLoggedIn("The server did not finish the login within 15 s: not logged in");
}

CapNegotiation::Reply CapNegotiation::OnListComplete() {
    std::string_view value;
    std::optional<std::string> sts;
    if (Offers(offered_, "sts", value))
        sts = std::string(value);
    std::string request;
    for (const std::string_view wanted : kWanted) {
        if (Offers(offered_, wanted, value))
            request.append(request.empty() ? "" : " ").append(wanted);
    }
    std::string refusal;
    if (loginWanted_) {
        const std::string_view name = MechanismName(login_.mechanism);
        if (!Offers(offered_, "sasl", value))
            refusal = "The server offers no SASL login: not logged in";
        else if (!value.empty() && !NamesMechanism(value, name))
            refusal = "The server offers no SASL " + std::string(name) + " login (only " +
                      std::string(value) + "): not logged in";
        else
            request.append(request.empty() ? "" : " ").append("sasl");
    }
    Reply reply;
    if (!refusal.empty() && login_.required) {
        reply = FinishNotLoggedIn(std::move(refusal));
    } else if (request.empty()) {
        reply = Finish(std::move(refusal));
    } else {
        if (!refusal.empty())
            reply.notes.push_back(std::move(refusal));
        stage_ = Stage::WaitingForAck;
        reply.send.push_back("CAP REQ :" + request);
    }
    reply.sts = std::move(sts);
    return reply;
}

CapNegotiation::Reply CapNegotiation::OnLoginNumeric(std::int32_t code, const ParsedLine& line) {
    const bool loggingIn =
        stage_ == Stage::WaitingForChallenge || stage_ == Stage::WaitingForResult;
    switch (code) {
        case 900:  // <nick> <nick!user@host> <account> :You are now logged in as <account>
            loggedInAs_ = line.Param(3);
            return {};
        case 901:  // logged out
            loggedInAs_.clear();
            return {};
        case 903:  // success
        case 907:  // already logged in
            return loggingIn ? Finish() : Reply{};
        case 908:  // <nick> <mechanisms> :are available SASL mechanisms
            mechanisms_ = line.Param(2);
            return {};
        case 902:    // the nick or account is locked
        case 904:    // failed
        case 905:    // answer too long
        case 906: {  // aborted
            if (!loggingIn)
                return {};
            std::string note = "SASL login failed: " + line.Param(2);
            if (!mechanisms_.empty())
                note += " (the server offers " + mechanisms_ + ")";
            return FinishNotLoggedIn(note);
        }
        default:
            return {};
    }
}

CapNegotiation::Reply CapNegotiation::Unsupported() {
    // Nothing to end: the server never started a negotiation, so no CAP END either. Without a
    // login nothing changes, and there is nothing to tell.
    stage_ = Stage::Off;
    login_.password.clear();
    Reply reply;
    if (loginWanted_) {
        reply.notes.push_back("The server does not negotiate capabilities: not logged in");
        reply.giveUp = login_.required;
    }
    return reply;
}

CapNegotiation::Reply CapNegotiation::FinishNotLoggedIn(std::string note) {
    Reply reply = Finish(std::move(note));
    reply.giveUp = login_.required;
    return reply;
}

CapNegotiation::Reply CapNegotiation::Finish(std::string note) {
    stage_ = Stage::Off;
    login_.password.clear();
    Reply reply;
    if (!note.empty())
        reply.notes.push_back(std::move(note));
    reply.send.push_back("CAP END");
    return reply;
}

}  // namespace irc
