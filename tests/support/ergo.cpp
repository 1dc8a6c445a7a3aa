// Starting ergo for a test through its shared start script, on a free port. The port is found by
// binding port 0 and letting it go, so another program may take it first: the start is tried a
// few times.
#include "tests/support/ergo.h"

#include "tests/support/ngircd.h"
#include "tests/support/tempfolder.h"

namespace testsupport {

std::string ErgoServer::Missing() {
    const std::string script = ScriptServer::Missing("start-ergo.sh");
    return script.empty() ? ScriptServer::Missing("ergo/ergo") : script;
}

ErgoServer::ErgoServer() {
    error_ = Missing();
    if (!error_.empty())
        return;
    for (int attempt = 0; attempt < 3 && !Started(); ++attempt) {
        port_ = FreeLoopbackPort();
        server_ = std::make_unique<ScriptServer>("ergo", std::vector<int>{port_});
        if (!server_->Started())
            error_ = server_->Error();
    }
    if (Started())
        error_.clear();
}

std::string ErgoServer::Log() const {
    return server_ ? ReadBytes(server_->Dir() + "/server.log") : std::string();
}

}  // namespace testsupport
