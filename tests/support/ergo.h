// A real IRCv3 server for integration tests: ergo on 127.0.0.1, started and stopped through the
// shared server scripts. It speaks UTF-8 only and refuses any other line with
// "FAIL <command> INVALID_UTF8". Without the scripts a test skips and says so.
#pragma once

#include <memory>
#include <string>

#include "tests/support/scriptserver.h"

namespace testsupport {

class ErgoServer {
  public:
    // Why ergo cannot run here, or empty when it can.
    static std::string Missing();

    ErgoServer();

    // True when the server accepts connections; otherwise Error() says why.
    bool Started() const { return server_ && server_->Started(); }
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    // The server's own log, for failure messages.
    std::string Log() const;

  private:
    std::unique_ptr<ScriptServer> server_;
    int port_ = 0;
    std::string error_;
};

}  // namespace testsupport
