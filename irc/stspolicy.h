// A server's strict-transport policy, the "sts" capability: on a plain connection it names the
// TLS port to use instead ("port=6697"); on a TLS connection it says for how long the client must
// never use plain text with this server again ("duration=2592000"). Pure: the capability's value,
// the connection and the time in, what to do out; the stored form of a policy is a short text
// ("6697 1735689600": the port and the end, in seconds since 1970) that the owner keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace irc {

struct StsValue {
    std::optional<std::int32_t> port;      // 1 to 65535
    std::optional<std::int64_t> duration;  // seconds, 0 or more
    bool operator==(const StsValue&) const = default;
};

// The keys of an "sts" value, separated by ","; unknown keys are skipped, a port or duration
// that is not a plain decimal number in range is left out.
StsValue ParseStsValue(std::string_view value);

// A policy the owner keeps for a server name.
struct StoredSts {
    std::int32_t port = 0;
    std::int64_t until = 0;  // seconds since 1970
    bool Holds(std::int64_t now) const { return now < until; }
    bool operator==(const StoredSts&) const = default;
};

std::string FormatStoredSts(const StoredSts& policy);
// The stored text read back; none for an empty or damaged text.
std::optional<StoredSts> ParseStoredSts(std::string_view text);

struct StsDecision {
    enum Kind {
        kNone,     // nothing to do
        kUpgrade,  // plain text: close, and connect with TLS to port at once
        kStore,    // TLS: keep the policy (port, until) for this server name
        kForget,   // TLS with duration 0: the server takes its policy back
    } kind = kNone;
    StoredSts policy;  // port (kUpgrade, kStore) and until (kStore)
    bool operator==(const StsDecision&) const = default;
};

// What an "sts" value on this connection asks for. tlsPort is the port of the TLS connection,
// ignored on plain text; now is in seconds since 1970.
StsDecision DecideSts(const StsValue& value, bool tls, std::int32_t tlsPort, std::int64_t now);

}  // namespace irc
