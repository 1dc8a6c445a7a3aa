// Kept out of the peers' own files so that the server side and the client side of the tests cut
// lines and send bytes the same way.
#include "tests/support/socketlines.h"

#include <sys/socket.h>

#include <cerrno>
#include <utility>

namespace testsupport {

bool SendAll(int fd, std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t TakeLines(std::string& partial, std::vector<std::string>& lines) {
    std::size_t taken = 0;
    std::size_t lf;
    while ((lf = partial.find('\n')) != std::string::npos) {
        std::string line = partial.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        partial.erase(0, lf + 1);
        ++taken;
    }
    return taken;
}

}  // namespace testsupport
