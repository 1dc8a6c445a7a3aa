// Reading the tag part of a line. A tag reads
//     ["+"] [vendor "/"] name ["=" value]
// where vendor is a host name and name holds letters, digits and "-"; tags are separated by ";".
#include "irc/messagetags.h"

#include <algorithm>

namespace irc {
namespace {

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The key of a tag: an optional "+" (a client's tag), an optional vendor (letters, digits, "-"
// and ".") with "/", and a name that is not empty.
bool ValidKey(std::string_view key) {
    if (!key.empty() && key.front() == '+')
        key.remove_prefix(1);
    const std::size_t slash = key.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view vendor = key.substr(0, slash);
        if (vendor.empty() || !std::all_of(vendor.begin(), vendor.end(),
                                           [](char c) { return NameCharacter(c) || c == '.'; }))
            return false;
        key.remove_prefix(slash + 1);
    }
    return !key.empty() && std::all_of(key.begin(), key.end(), NameCharacter);
}

}  // namespace

std::optional<std::string> MessageTags::Value(std::string_view name) const {
    const Tag* tag = Find(name);
    return tag != nullptr ? std::optional<std::string>(tag->second) : std::nullopt;
}

void MessageTags::Set(std::string_view name, std::string value) {
    for (Tag& tag : tags_) {
        if (tag.first == name) {
            tag.second = std::move(value);
            return;
        }
    }
    tags_.emplace_back(std::string(name), std::move(value));
}

const MessageTags::Tag* MessageTags::Find(std::string_view name) const {
    for (const Tag& tag : tags_) {
        if (tag.first == name)
            return &tag;
    }
    return nullptr;
}

std::string UnescapeTagValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            break;  // a lone backslash at the end
        switch (value[i]) {
            case ':':
                out += ';';
                break;
            case 's':
                out += ' ';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            default:  // "\\" and any other escaped character stand for themselves
                out += value[i];
                break;
        }
    }
    return out;
}

bool ParseMessageTags(std::string_view part, MessageTags& tags) {
    tags.Clear();
    if (part.empty() || part.size() > kMaxTagPart)
        return false;
    while (true) {
        const std::size_t semicolon = part.find(';');
        const std::string_view entry = part.substr(0, semicolon);
        // An empty entry (a ";" at the end, or two in a row) holds no tag and is skipped.
        if (!entry.empty()) {
            const std::size_t equals = entry.find('=');
            const std::string_view key = entry.substr(0, equals);
            if (!ValidKey(key)) {
                tags.Clear();
                return false;
            }
            tags.Set(key, equals == std::string_view::npos
                              ? std::string()
                              : UnescapeTagValue(entry.substr(equals + 1)));
        }
        if (semicolon == std::string_view::npos)
            break;
        part.remove_prefix(semicolon + 1);
    }
    return true;
}

}  // namespace irc
