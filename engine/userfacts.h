// What one user has told the robot about themselves: facts by name ("name", "age", "home"),
// taken by captures in patterns and filled into answers by "[USER:name]". Kept per user in
// "facts.PM2", one "name = value" line each, in Windows-1252 like every text of the robot.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class UserFacts {
  public:
    using Fact = std::pair<std::string, std::string>;  // lower-cased name, value

    // Sets a fact, replacing its old value; the name is taken in any letter case. A value is
    // cleaned first (see CleanFactValue); a name that is not letters only, or a value that
    // cleaning leaves empty, sets nothing: false then.
    bool Set(std::string_view name, std::string_view value);
    // The value of name in any letter case, or nullptr when the user has not told it.
    const std::string* Find(std::string_view name) const;
    bool Knows(std::string_view name) const { return Find(name) != nullptr; }

    const std::vector<Fact>& All() const { return facts_; }  // in the order first told
    bool Empty() const { return facts_.empty(); }
    void Clear() { facts_.clear(); }

    friend bool operator==(const UserFacts&, const UserFacts&) = default;

  private:
    std::vector<Fact> facts_;
};

// A value as a fact may hold it: bytes below 0x20 and 0x7F (line ends, "\x01" and every other
// control byte) are dropped, runs of blanks become one, blanks at the ends go, and it is cut to
// 40 bytes. A value from a capture is clean already; this guards a file edited by hand.
std::string CleanFactValue(std::string_view value);

// The facts file's bytes: one "name = value" line per fact, each ended by CR LF.
std::string FactsFileBytes(const UserFacts& facts);
// Adds the fact of one line of a facts file; a line without " = ", or with a name that is not
// letters only, is skipped.
void ReadFactsLine(std::string_view line, UserFacts& facts);

}  // namespace engine
