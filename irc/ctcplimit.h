// How many CTCP replies the client gives: one reply to the same user per 10 s and 4 replies in
// any 10 s overall. Every reply is a line to send, and twenty nicks asking for the version at
// once would otherwise fill the send queue with replies ahead of every answer to a person; a
// request beyond the limit gets no reply at all (a client that asks again later gets one).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace irc {

class CtcpReplyLimit {
  public:
    static constexpr std::uint32_t kWindowMs = 10000;
    static constexpr std::size_t kPerUser = 1;
    static constexpr std::size_t kOverall = 4;

    // True when a reply to nick may go at now, and then counts it as given.
    bool MayReply(const std::string& nick, std::uint32_t now);
    void Clear();

  private:
    void Forget(std::uint32_t now);

    std::deque<std::uint32_t> given_;              // the moments of the replies in the window
    std::map<std::string, std::uint32_t> lastTo_;  // by the folded nick, within the window
};

}  // namespace irc
