// A scripted TCP server on 127.0.0.1 for tests: listens on a free port, accepts clients one after
// another, records the lines each sends and sends whatever the test says.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

class LoopbackServer {
  public:
    LoopbackServer();  // listening at once; Port() tells where
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }

    // Waits until `count` clients have connected so far (the latest is the current one).
    bool WaitForClient(int count = 1, std::chrono::milliseconds timeout = 5s);
    int ClientCount() const;

    // To the current client: raw bytes, or a line with CR LF added. False when none is there.
    bool Send(std::string_view bytes);
    bool SendLine(std::string_view line);
    // Closes the current client's connection from the server's side.
    void CloseClient();
    // Waits until the current client has closed its side (or the server closed it).
    bool WaitForClientClosed(std::chrono::milliseconds timeout = 5s);

    // Lines received from the current client, LF and one CR before it removed.
    std::vector<std::string> Lines() const;
    // Waits until the current client has sent at least `count` lines.
    bool WaitForLines(std::size_t count, std::chrono::milliseconds timeout = 5s);
    // Waits for a line of the current client that matches; any line received so far counts.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds timeout = 5s);
    // How often the current client has sent exactly `line` so far.
    std::size_t CountOf(std::string_view line) const;
    // Waits until the current client has sent exactly `line` at least `times` times. A test that
    // checks what the program wrote waits for this receipt itself: that the program has moved on
    // (a memo line, an answer to a later line) says nothing about when this thread reads what it
    // wrote. The program's reading thread sends written lines on, so no event loop is needed
    // once the line has left the program's send queue.
    bool WaitForReceived(std::string_view line, std::size_t times = 1,
                         std::chrono::milliseconds timeout = 5s);

  private:
    void Serve();
    void ServeClient(int fd);
    std::size_t CountOfLocked(std::string_view line) const;

    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int clientFd_ = -1;
    int clients_ = 0;
    bool clientClosed_ = false;
    std::vector<std::string> lines_;
    std::string partial_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace testsupport
