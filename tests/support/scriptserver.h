// A real IRC server started by one of the shared start scripts (PROJECT/../shared/servers, or the
// folder PARLO_SERVERS_DIR names, for a working copy that lives elsewhere): TLS ngircd, ergo with
// a SASL account, ... Each runs on 127.0.0.1 from a fresh folder under /tmp and is stopped by its
// stop script with the object.
#pragma once

#include <string>
#include <vector>

#include "tests/support/childprocess.h"

namespace testsupport {

class ScriptServer {
  public:
    // Runs start-<name>.sh with the ports and the folder (as "PORT DIR [PORT2]").
    ScriptServer(std::string name, std::vector<int> ports,
                 std::vector<EnvironmentVariable> environment = {});
    ~ScriptServer();
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    bool Started() const { return started_; }
    const std::string& Error() const { return error_; }
    const std::string& Dir() const { return dir_; }

    // The scripts' folder; empty when it is missing.
    static std::string ScriptsDir();
    // Why a test that needs path (relative to the scripts' folder, e.g. "ergo/ergo") cannot
    // run here, or empty when it can.
    static std::string Missing(const std::string& path);

  private:
    std::string name_;
    std::string dir_;
    bool started_ = false;
    std::string error_;
};

}  // namespace testsupport
