// The receive buffer of a connection: bytes go in as they arrive, complete lines come out, with
// the limit on the length of one line. No sockets here, so the rules can be tested on their own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace irc {

// What a line longer than the limit does: raise an error, or come out in pieces of the limit.
enum TIdMaxLineAction { maException, maSplit };

// The limits of one read.
struct LineLimits {
    int maxLineLength = 16384;  // characters before the LF (a CR before it counts)
    TIdMaxLineAction action = maException;
};

class LineBuffer {
  public:
    void Append(std::string_view bytes);

    // Takes the next complete line into `line` without its LF and without one CR right before
    // it; every other byte stays. Returns false when no complete line is buffered. Raises
    // "Max line length exceeded." when more than the limit precede the LF, or when more than
    // the limit are buffered without an LF (with maSplit such a line comes out in pieces).
    bool TakeLine(std::string& line, const LineLimits& limits);

    bool Empty() const { return begin_ == data_.size(); }
    std::size_t Size() const { return data_.size() - begin_; }
    void Clear();

  private:
    std::string data_;
    std::size_t begin_ = 0;    // first byte not yet taken
    std::size_t scanned_ = 0;  // bytes from begin_ on already known to hold no LF
};

}  // namespace irc
