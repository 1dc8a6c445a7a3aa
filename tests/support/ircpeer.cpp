// The peer works on the calling thread only: it reads when a test waits, nothing in between.
#include "tests/support/ircpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/socketlines.h"

namespace testsupport {

// Plays one IRC user over a TCP socket, with every wait built on the same two steps. ReadSome
// appends what the socket delivers to lines_ and answers PING, and WaitForLine walks lines_ with
// next_, reading more only once it has run out. fd_ is -1 when connecting failed or the connection
// has ended, and sending and reading both fail at once in that state.
IrcPeer::IrcPeer(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

IrcPeer::~IrcPeer() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool IrcPeer::Register(const std::string& nick, std::chrono::milliseconds timeout) {
    if (!SendLine("NICK " + nick) || !SendLine("USER " + nick + " 0 * :Test peer " + nick)) {
        return false;
    }
    return WaitForCommand("001", timeout).has_value();
}

bool IrcPeer::SendLine(std::string_view line) {
    if (fd_ < 0)
        return false;
    return SendAll(fd_, std::string(line) + "\r\n");
}

std::string IrcPeer::CommandOf(const std::string& line) {
    std::size_t start = 0;
    // Tags ("@time=... ") and then a prefix come before the command word.
    for (const char lead : {'@', ':'}) {
        if (start < line.size() && line[start] == lead) {
            // For "@time=1 :a!b@c PRIVMSG #x :hi" the tags end at blank 7, so start becomes 8; the
            // prefix ends at blank 14, so start becomes 15 and the word is PRIVMSG. A line that
            // ends inside its tags or prefix has no command and gives an empty string.
            const std::size_t blank = line.find(' ', start);
            if (blank == std::string::npos)
                return std::string();
            start = blank + 1;
        }
    }
    const std::size_t end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool IrcPeer::ReadSome(std::chrono::milliseconds timeout) {
    if (fd_ < 0)
        return false;
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    if (ready <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // End of data or an error closes the socket here, while a poll timeout leaves it open. Lines
    // already received stay available to WaitForLine.
    if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    partial_.append(buffer, static_cast<std::size_t>(n));
    // Only lines completed by this read are looked at below, so no PING is answered twice.
    const std::size_t first = lines_.size();
    TakeLines(partial_, lines_);
    for (std::size_t i = first; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        if (CommandOf(line) == "PING") {
            // For ":srv PING :abc" the search starts at 5, past the prefix, and finds blank 9, so
            // the answer is "PONG :abc" with the blank kept. The line cannot be empty here, since
            // its command was PING.
            const std::size_t blank = line.find(' ', line[0] == ':' ? line.find(' ') + 1 : 0);
            SendLine("PONG" + (blank == std::string::npos ? std::string() : line.substr(blank)));
        }
    }
    return true;
}

std::optional<std::string> IrcPeer::WaitForLine(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (next_ < lines_.size()) {
            // next_ moves on before the test, so a matching line is used up too and the next wait
            // starts behind it.
            const std::string& line = lines_[next_++];
            if (match(line))
                return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked only after the stored lines, so even a zero timeout finds a line that has
        // already arrived.
        if (left.count() <= 0 || fd_ < 0)
            return std::nullopt;
        ReadSome(left);
    }
}

std::optional<std::string> IrcPeer::WaitForCommand(std::string_view command,
                                                   std::chrono::milliseconds timeout) {
    return WaitForLine([&](const std::string& line) { return CommandOf(line) == command; },
                       timeout);
}

}  // namespace testsupport
