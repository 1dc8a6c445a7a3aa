// The tags in front of a received line ("@time=...;bot;+draft/reply=abc :nick PRIVMSG ..."):
// name and value pairs that a server (or, with a "+" in front of the name, another client) adds
// to a line. Reading them is pure: the tag part in, the unescaped pairs out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace irc {

// A tag part (without its "@" and the blank after it) longer than this is not read: its tags are
// dropped and the rest of the line is handled as usual.
inline constexpr std::size_t kMaxTagPart = 8191;

// The tags of one line in the order they came; a name that comes twice keeps its last value. A
// tag without a value ("bot") and one with an empty value ("bot=") both have the empty value.
class MessageTags {
  public:
    using Tag = std::pair<std::string, std::string>;

    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The value of the tag, or none when the line does not carry it.
    std::optional<std::string> Value(std::string_view name) const;
    const std::vector<Tag>& All() const { return tags_; }
    bool Empty() const { return tags_.empty(); }
    void Clear() { tags_.clear(); }
    // Adds a tag, or replaces the value of one of the same name.
    void Set(std::string_view name, std::string value);

    bool operator==(const MessageTags&) const = default;

  private:
    const Tag* Find(std::string_view name) const;
    std::vector<Tag> tags_;
};

// Reads a tag part into tags. A part that is empty, too long or holds a tag whose name is not a
// valid name leaves tags empty and returns false: one bad tag makes the whole part untrustworthy.
bool ParseMessageTags(std::string_view part, MessageTags& tags);

// A tag value as sent, with its escapes resolved: "\:" is ";", "\s" a blank, "\\" a backslash,
// "\r" and "\n" CR and LF; a backslash before any other character stands for that character, and
// one at the very end is dropped.
std::string UnescapeTagValue(std::string_view value);

}  // namespace irc
