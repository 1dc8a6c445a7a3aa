// A tiny scripted IRC client for tests: another user on the test server. It connects to
// 127.0.0.1, registers, sends lines and waits for lines; it answers PING by itself while waiting.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

class IrcPeer {
  public:
    // Connects at once; Connected() tells whether that worked.
    explicit IrcPeer(int port);
    ~IrcPeer();
    IrcPeer(const IrcPeer&) = delete;
    IrcPeer& operator=(const IrcPeer&) = delete;

    bool Connected() const { return fd_ >= 0; }

    // Sends NICK and USER and waits for the welcome (001).
    bool Register(const std::string& nick, std::chrono::milliseconds timeout = 10s);
    bool SendLine(std::string_view line);  // adds CR LF

    // Waits for the next line that matches; lines before it are passed over (they stay in
    // Received()). Lines received earlier and not yet passed over count too.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds timeout = 10s);
    // The same for a line whose command word (after the prefix) equals `command`, such as
    // "001", "JOIN" or "PRIVMSG".
    std::optional<std::string> WaitForCommand(std::string_view command,
                                              std::chrono::milliseconds timeout = 10s);

    const std::vector<std::string>& Received() const { return lines_; }

    // The command word of a line: the first word after its tags and its prefix, if any.
    static std::string CommandOf(const std::string& line);

  private:
    bool ReadSome(std::chrono::milliseconds timeout);

    int fd_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;  // first line not yet passed over
};

}  // namespace testsupport
