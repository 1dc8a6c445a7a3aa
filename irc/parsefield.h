// A field of the line being handled as the client's owner and its events read it: a view into
// the parsed value, so that publishing a line copies nothing. It reads as a string (it converts
// to one and compares with text) and is valid until the next line is handled.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace irc {

class ParseField {
  public:
    void Point(std::string_view text) { text_ = text; }
    std::string_view View() const { return text_; }
    operator std::string() const { return std::string(text_); }
    bool empty() const { return text_.empty(); }
    bool operator==(std::string_view text) const { return text_ == text; }
    friend std::ostream& operator<<(std::ostream& out, const ParseField& field) {
        return out << field.text_;
    }

  private:
    std::string_view text_;
};

}  // namespace irc
