// A standard reply reads "<kind> <command> <code> [<context>...] :<description>", where command
// is the one the reply is about ("*" when it is about none in particular).
#include "irc/standardreplies.h"

#include <string_view>

namespace irc {

std::optional<std::string> StandardReplyNote(const ParsedLine& line) {
    std::string_view verb;
    if (line.command == "FAIL")
        verb = "refused";
    else if (line.command == "WARN")
        verb = "warns about";
    else if (line.command == "NOTE")
        verb = "notes on";
    else
        return std::nullopt;
    if (line.params.size() < 3)
        return std::nullopt;
    const std::string& about = line.Param(1);
    std::string note = "Server ";
    if (about == "*")  // about nothing in particular: "Server refused (CODE)"
        note.append(verb == "refused" ? "refused" : verb.substr(0, verb.find(' ')));
    else
        note.append(verb).append(" ").append(about);
    note.append(" (").append(line.Param(2));
    for (std::size_t i = 2; i + 1 < line.params.size(); ++i)
        note.append(" ").append(line.params[i]);
    note.append("): ").append(line.params.back());
    return note;
}

}  // namespace irc
