// The operator's words for received lines and for the robot's answers.
#include "app/memolines.h"

#include <cstdint>

#include "irc/ctcp.h"

namespace app {
namespace {

// Turns parsed server lines and the robot's own answers into text for the operator. A received
// line goes through InWords, which picks a sentence by command and leaves messages and notices to
// Said or CtcpInWords; the finished sentence then passes through ShowControlBytes as a whole, so
// nick, channel and text are all covered. ShowControlBytes asks ActsOnTerminal about each byte and
// writes the harmful ones as hex. No state is kept between calls. Text is Windows-1252, so bytes
// from 0x80 up stay readable, save the five listed here, which have no character there.
bool ActsOnTerminal(unsigned char byte) {
    switch (byte) {
        case '\t':
            return false;
        case 0x7F:
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            return true;
        default:
            return byte < 0x20;
    }
}

// Who sent the line: the nick, or the server's name for a server line.
std::string SenderOf(const irc::ParsedLine& line) {
    if (!line.nick.empty())
        return line.nick;
    return line.prefix.empty() ? std::string("server") : line.prefix;
}

// The empty test must come first, because front() on an empty view is undefined. With prefixes
// "#&", "#robbie" is a channel and "robbie" is not; with no prefixes nothing is.
bool IsChannel(std::string_view target, std::string_view channelPrefixes) {
    return !target.empty() && channelPrefixes.find(target.front()) != std::string_view::npos;
}

// " (reason)", or nothing without a reason.
std::string Reason(const std::string& reason) {
    return reason.empty() ? std::string() : " (" + reason + ")";
}

// A message or notice: "<ann> hello" to the robot, "<ann:#robbie> hello" to a channel; a notice
// with dashes instead of the angle brackets, as chat programs write it.
std::string Said(const irc::ParsedLine& line, std::string_view channelPrefixes, char open,
                 char close) {
    const std::string& target = line.Param(1);
    std::string who = SenderOf(line);
    if (IsChannel(target, channelPrefixes))
        who += ":" + target;
    return open + who + close + " " + line.Param(2);
}

// A client-to-client request (in a message) or its reply (in a notice).
std::string CtcpInWords(const irc::ParsedLine& line, bool reply) {
    // The request is split before the sender is named because only a message's ACTION gets the "*
    // ann waves" form. The same word in a notice falls through and reads "CTCP ACTION reply from
    // ann".
    const irc::CtcpRequest request = irc::SplitCtcp(line.Param(2));
    const std::string who = SenderOf(line);
    if (!reply && request.Command == "ACTION")
        return "* " + who + " " + std::string(request.Args);
    std::string text =
        "CTCP " + std::string(request.Command) + (reply ? " reply" : "") + " from " + who;
    if (!request.Args.empty())
        text += ": " + std::string(request.Args);
    return text;
}

std::string InWords(const irc::ParsedLine& line, std::string_view channelPrefixes) {
    const std::string& command = line.command;
    const std::string who = SenderOf(line);
    // Numerics are dealt with before any command name is compared. When nothing follows the first
    // parameter, the number and the raw content are shown, so the line does not come out blank.
    if (line.Numeric()) {
        // The first parameter is the robot's own nick; the rest is what the server says.
        const std::string text = line.JoinParams(2);
        return text.empty() ? command + " " + line.content : text;
    }
    // The opening 0x01 byte alone marks a client-to-client request; a missing closing byte does
    // not turn it back into ordinary text.
    const bool ctcp = !line.Param(2).empty() && line.Param(2).front() == '\x01';
    if (command == "PRIVMSG")
        return ctcp ? CtcpInWords(line, false) : Said(line, channelPrefixes, '<', '>');
    if (command == "NOTICE")
        return ctcp ? CtcpInWords(line, true) : Said(line, channelPrefixes, '-', '-');
    if (command == "JOIN")
        return who + " joined " + line.Param(1);
    if (command == "PART")
        return who + " left " + line.Param(1) + Reason(line.Param(2));
    if (command == "QUIT")
        return who + " left" + Reason(line.Param(1));
    if (command == "KICK")
        return who + " kicked " + line.Param(2) + " from " + line.Param(1) + Reason(line.Param(3));
    if (command == "NICK")
        return who + " is now known as " + line.Param(1);
    if (command == "TOPIC")
        return who + " set the topic of " + line.Param(1) + ": " + line.Param(2);
    if (command == "MODE")
        return who + " set mode " + line.JoinParams(2) + " on " + line.Param(1);
    if (command == "INVITE")
        return who + " invited " + line.Param(1) + " to " + line.Param(2);
    if (command == "ERROR")
        return "The server ends the connection: " + line.Param(1);
    // An empty result tells the caller there is nothing to show. It stays empty through
    // ShowControlBytes.
    if (command == "PING" || command == "PONG")
        return {};
    // A command without wording of its own is still shown, with its content, so a new server
    // command does not vanish unseen.
    return command + (line.content.empty() ? "" : " " + line.content);
}

}  // namespace

std::string ReceivedLineInWords(const irc::ParsedLine& line, std::string_view channelPrefixes) {
    return ShowControlBytes(InWords(line, channelPrefixes));
}

std::string RawReceivedLine(std::string_view prefix, std::string_view command,
                            std::string_view content) {
    std::string raw;
    // The 3 covers the colon and the two spaces. Escaping happens later on the whole line and may
    // lengthen it.
    raw.reserve(prefix.size() + command.size() + content.size() + 3);
    if (!prefix.empty()) {
        raw += ':';
        raw += prefix;
        raw += ' ';
    }
    raw += command;
    if (!content.empty()) {
        raw += ' ';
        raw += content;
    }
    return ShowControlBytes(raw);
}

std::string AnswerWaitingLine(std::string_view nick, std::int32_t delayMs) {
    // Rounds to the nearest tenth in whole numbers: 5440 ms gives 5490 / 100 = 54, shown as "5.4";
    // 5450 ms gives 55, "5.5". A negative delay counts as 0. The widening to 64 bits keeps the
    // added 50 from overflowing at the largest delay.
    const std::int64_t tenths = (static_cast<std::int64_t>(delayMs < 0 ? 0 : delayMs) + 50) / 100;
    return ShowControlBytes(std::string(nick) + ": answer waiting (" + std::to_string(tenths / 10) +
                            "." + std::to_string(tenths % 10) + " s)");
}

std::string AnswerSentLine(std::string_view nick, std::string_view answer) {
    return ShowControlBytes("-> " + std::string(nick) + ": " + std::string(answer));
}

std::string ShowControlBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where plain char is signed, bytes from 0x80 up are negative; without the cast the shift
        // below would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (ActsOnTerminal(byte)) {
            out += "\\x";
            // High half first, then low: 0x1B gives 1 and B, written "\x1B". The backslash itself
            // is not escaped, which is why a second pass changes nothing.
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// Joins the parts without escaping, so text from the network has to go through ShowControlBytes
// before it gets here.
std::string StampedLine(std::string_view time, std::string_view line) {
    std::string stamped;
    stamped.reserve(time.size() + line.size() + 3);
    stamped.append("[").append(time).append("] ").append(line);
    return stamped;
}

}  // namespace app
