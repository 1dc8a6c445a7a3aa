// Starting ngircd for a test. The port is found by binding port 0 and letting it go again, so
// another program may take it in between: the start is tried a few times. Started as root the
// server switches to the user nobody, so its folder and files are made readable for everyone.
#include "tests/support/ngircd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

// Runs a real ngircd as a child process for as long as the object lives. The constructor prepares
// a temporary folder and calls StartOnce up to three times; each attempt picks a port, writes the
// configuration, forks and then tries to connect until the server answers. pid_ is set only by a
// successful attempt, so it ends the retries and tells Stop whether there is a process to end. A
// failed attempt leaves its reason in error_. The destructor stops the server before it removes
// the folder.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

namespace {

// Makes a real connection and drops it at once, so the server sees a short visit from a client
// before the test's own clients arrive.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before its mode changes and before the server is started.
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), 0644);
}

}  // namespace

NgircdServer::NgircdServer(NgircdOptions options) : options_(std::move(options)) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/parlo-ngircd.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        error_ = "cannot create a temporary folder";
        // dir_ is still empty here, which keeps the destructor from removing anything.
        return;
    }
    // mkdtemp creates the folder with mode 0700, which another user cannot enter until the mode is
    // widened.
    dir_ = pattern;
    ::chmod(dir_.c_str(), 0755);
    std::filesystem::create_directory(dir_ + "/conf.d");
    ::chmod((dir_ + "/conf.d").c_str(), 0755);
    if (options_.motd)
        WriteFile(dir_ + "/ngircd.motd", options_.motdText + "\n");
    if (::access(Binary, X_OK) != 0) {
        error_ = std::string(Binary) + " is missing (Debian package ngircd)";
        return;
    }
    // With options_.port set, each attempt uses that same port; otherwise each one looks for a new
    // one.
    for (int attempt = 0; attempt < 3 && !Started(); ++attempt)
        StartOnce();
}

NgircdServer::~NgircdServer() {
    Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        // The error code form reports failure without throwing, as an exception leaving a
        // destructor would end the test program.
        std::filesystem::remove_all(dir_, ignored);
    }
}

bool NgircdServer::StartOnce() {
    port_ = options_.port != 0 ? options_.port : FreeLoopbackPort();
    if (port_ == 0) {
        error_ = "no free port";
        return false;
    }
    std::ostringstream config;
    config << "[Global]\n"
           << "\tName = " << options_.serverName << "\n"
           << "\tInfo = Parlo test server\n"
           << "\tListen = 127.0.0.1\n"
           << "\tPorts = " << port_
           << "\n"
           // A missing file makes the server answer 422 instead of sending a message of the day.
           << "\tMotdFile = " << dir_ << (options_.motd ? "/ngircd.motd" : "/missing.motd") << "\n";
    if (!options_.password.empty())
        config << "\tPassword = " << options_.password << "\n";
    config << "[Limits]\n"
           << "\tMaxConnectionsIP = 0\n"
           << "\tMaxPenaltyTime = 0\n"  // no flood penalty: tests send quickly
           << "\tPingTimeout = " << options_.pingTimeout << "\n"
           << "\tPongTimeout = " << options_.pongTimeout << "\n"
           << "[Options]\n"
           << "\tPAM = no\n"
           << "\tIdent = no\n"
           << "\tDNS = no\n"
           << "\tIncludeDir = " << dir_ << "/conf.d\n";
    const std::string configPath = dir_ + "/ngircd.conf";
    // Written anew for each attempt, since the port may differ.
    WriteFile(configPath, config.str());
    const std::string logPath = dir_ + "/ngircd.log";

    const pid_t pid = ::fork();
    if (pid < 0) {
        error_ = "fork failed";
        return false;
    }
    // The child sends its output to the log, truncated for each attempt, and becomes ngircd. execl
    // returns only on failure; _exit then ends the child without running exit handlers or flushing
    // stream buffers copied from the parent.
    if (pid == 0) {
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, STDIN_FILENO);
        ::execl(Binary, Binary, "-n", "-p", "-f", configPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Looking for an early exit before trying to connect reports a server that gave up at
        // once, instead of after the full 10 seconds. This waitpid also reaps the child, so
        // nothing is left to kill on this path.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            error_ = "ngircd ended at start: " + Log();
            return false;
        }
        if (Accepts(port_)) {
            pid_ = pid;
            // Drops the message of an earlier failed attempt.
            error_.clear();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    error_ = "ngircd did not listen within 10 seconds: " + Log();
    return false;
}

void NgircdServer::Stop() {
    // Besides skipping a server that never started, this keeps -1 away from kill, which would
    // signal every process the test may signal.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // 0 means the child still runs. Its own pid means it has ended and been reaped, and -1 means
    // there is nothing to wait for; both end the loop.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The kernel may reuse the number once the child is reaped, so it must not be signalled again.
    pid_ = -1;
}

std::string NgircdServer::Log() const {
    // Without a log file the result is an empty string.
    std::ifstream in(dir_ + "/ngircd.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
