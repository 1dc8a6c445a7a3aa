// A real IRC server for integration tests: ngircd on 127.0.0.1, on a free port, with its own
// temporary configuration, run in the foreground as a child process and stopped with the object.
#pragma once

#include <sys/types.h>
#include <string>

namespace testsupport {

// A port on 127.0.0.1 that nothing listens on right now (0 when none is found).
int FreeLoopbackPort();

struct NgircdOptions {
    // Write a message-of-the-day file, so that the server sends 375, 372 and 376 after the
    // welcome; without it the server answers 422 (no MOTD).
    bool motd = false;
    std::string motdText = "Welcome to the Parlo test server.";
    // Global connection password (PASS); empty: none.
    std::string password;
    std::string serverName = "irc.parlo.test";
    // Seconds of silence from a client before the server sends it a PING, and seconds it then
    // waits for the PONG before it drops the client. The server takes no less than 5 for either.
    int pingTimeout = 120;
    int pongTimeout = 20;
    // The port to listen on; 0: a free one. A fixed port lets a test start the server again
    // where its clients knew it.
    int port = 0;
};

class NgircdServer {
  public:
    static constexpr const char* Binary = "/usr/sbin/ngircd";

    explicit NgircdServer(NgircdOptions options = {});
    ~NgircdServer();
    NgircdServer(const NgircdServer&) = delete;
    NgircdServer& operator=(const NgircdServer&) = delete;

    // True when the server accepts connections; otherwise Error() says why.
    bool Started() const { return pid_ > 0; }
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    const std::string& Name() const { return options_.serverName; }
    // The server's own log (its standard output and error), for failure messages.
    std::string Log() const;

  private:
    bool StartOnce();
    void Stop();

    NgircdOptions options_;
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string error_;
};

}  // namespace testsupport
