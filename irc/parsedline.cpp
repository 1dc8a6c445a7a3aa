// The split of a received line. A line reads
//     ["@" tags " "] [":" prefix " "] command " " params
// where prefix is "nick!user@host" for a user and a server name for a server, and each
// parameter ends at a blank, except the last one when it starts with ":", which takes the rest
// of the line. A ":" starts that trailing parameter only at the beginning of a parameter; inside
// a middle parameter it is an ordinary character. What follows the prefix, what follows the
// command, and the user's address are each cut to 512 characters.
#include "irc/parsedline.h"

#include <algorithm>
#include <ostream>

namespace irc {
namespace {

constexpr std::size_t kMaxRest = 512;

std::string_view CutTo512(std::string_view text) {
    return text.substr(0, std::min(text.size(), kMaxRest));
}

// The value of a numeric command: decimal digits only, at most nine of them (so it fits 32 bits).
std::optional<std::int32_t> NumericValue(std::string_view command) {
    if (command.empty() || command.size() > 9)
        return std::nullopt;
    std::int32_t result = 0;
    for (const char c : command) {
        if (c < '0' || c > '9')
            return std::nullopt;
        result = result * 10 + (c - '0');
    }
    return result;
}

}  // namespace

std::string ParsedLine::JoinParams(int from) const {
    std::string text = Param(from);
    for (int n = from + 1; static_cast<std::size_t>(n) <= params.size(); ++n) {
        const std::string& param = Param(n);
        if (!param.empty())
            text.append(1, ' ').append(param);
    }
    return text;
}

std::optional<std::int32_t> ParsedLine::Numeric() const {
    return NumericValue(command);
}

ParsedLine ParseLine(std::string_view text) {
    ParsedLine line;
    ParseLineInto(text, line);
    return line;
}

void ParseLineInto(std::string_view text, ParsedLine& line) {
    line.prefix.clear();
    line.nick.clear();
    line.address.clear();
    line.command.clear();
    line.discarded = false;

    std::string_view rest = text;
    // Tags that cannot be read are dropped alone: the line itself is still the server's word.
    line.tags.Clear();
    if (!rest.empty() && rest.front() == '@') {
        const auto blank = rest.find(' ');
        ParseMessageTags(rest.substr(1, blank == std::string_view::npos ? rest.npos : blank - 1),
                         line.tags);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    if (!rest.empty() && rest.front() == ':') {
        const auto blank = rest.find(' ');
        if (blank != std::string_view::npos) {
            const std::string_view prefix = rest.substr(1, blank - 1);
            line.prefix.assign(prefix);
            rest = CutTo512(rest.substr(blank + 1));
            const auto bang = prefix.find('!');
            if (bang != std::string_view::npos) {
                line.nick.assign(prefix.substr(0, bang));
                line.address.assign(CutTo512(prefix.substr(bang + 1)));
            } else {
                line.address.assign(prefix);
            }
        } else {
            // No blank at all: no prefix; the whole line, colon included, is what follows.
            rest = CutTo512(rest);
        }
    }

    // The command word; without a blank the command is empty and the whole line is content.
    const auto blank = rest.find(' ');
    if (blank != std::string_view::npos) {
        line.command.assign(rest.substr(0, blank));
        rest = CutTo512(rest.substr(blank + 1));
    } else {
        rest = CutTo512(rest);
    }
    line.content.assign(rest);

    // Slots that hold a parameter already are assigned to, which keeps their capacity.
    std::size_t count = 0;
    auto take = [&](std::string_view param) {
        if (count < line.params.size())
            line.params[count].assign(param);
        else
            line.params.emplace_back(param);
        ++count;
    };
    while (!rest.empty()) {
        if (count == kMaxParams) {
            line.discarded = true;
            break;
        }
        if (rest.front() == ':') {
            take(rest.substr(1));
            break;
        }
        const auto end = rest.find(' ');
        if (end == std::string_view::npos) {
            take(rest);
            break;
        }
        take(rest.substr(0, end));  // doubled blanks give empty parameters
        rest.remove_prefix(end + 1);
    }
    line.params.resize(count);
}

std::ostream& operator<<(std::ostream& out, const ParsedLine& line) {
    out << "{";
    if (!line.tags.Empty()) {
        out << "tags [";
        for (const auto& [name, value] : line.tags.All())
            out << name << "='" << value << "' ";
        out << "], ";
    }
    out << "prefix '" << line.prefix << "', nick '" << line.nick << "', address '" << line.address
        << "', command '" << line.command << "', content '" << line.content << "', params [";
    for (std::size_t i = 0; i < line.params.size(); ++i)
        out << (i == 0 ? "'" : ", '") << line.params[i] << "'";
    out << "]" << (line.discarded ? ", discarded}" : "}");
    return out;
}

}  // namespace irc
