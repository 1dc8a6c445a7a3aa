// Child processes for tests of our command-line programs.
#include "tests/support/childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

namespace testsupport {
namespace {

// Starts programs with fork and execve in two ways. RunProgram joins the child to three pipes,
// feeds and drains them in one poll loop, and then collects the exit status. BackgroundProgram
// sends the output to temporary files, so nobody has to drain it while it runs, and collects the
// status in WaitForExit, on which Running and the destructor rely. Both prepare arguments and
// environment before the fork; the child exits with 126 if it cannot enter the working folder and
// with 127 if execve fails.
struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe MakePipe() {
    int fds[2];
    // O_CLOEXEC closes these ends in the child at execve, while the copies made by dup2 lack the
    // flag and stay open as 0, 1 and 2. Without it the child would keep its own write end of its
    // input and never see the end of it.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        ADD_FAILURE() << "pipe: " << errno;
    return {fds[0], fds[1]};
}

// This process's environment with the given variables set; built before the fork, since the
// child may only make async-signal-safe calls.
std::vector<std::string> ChildEnvironment(const std::vector<EnvironmentVariable>& environment) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // The "=" is part of the comparison, so setting HOME replaces "HOME=/x" but leaves
        // "HOMEDIR=/y" alone.
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](auto& v) { return text.starts_with(v.name + "="); });
        if (!replaced)
            entries.emplace_back(text);
    }
    for (const EnvironmentVariable& variable : environment)
        entries.push_back(variable.name + "=" + variable.value);
    return entries;
}

// The pointers lead into texts, which must stay alive and unchanged until execve has run. The
// closing null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, const std::string& input,
                         const std::vector<EnvironmentVariable>& environment) {
    ProgramResult result;
    Pipe in = MakePipe();
    Pipe out = MakePipe();
    Pipe err = MakePipe();

    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    const std::vector<char*> argv = Pointers(argvText);
    std::vector<std::string> envText = ChildEnvironment(environment);
    const std::vector<char*> envp = Pointers(envText);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::dup2(in.read, 0);
        ::dup2(out.write, 1);
        ::dup2(err.write, 2);
        // The folder changes before execve, so a relative program path is looked up from workDir.
        if (::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in.read);
    ::close(out.write);
    ::close(err.write);
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << errno;
        return result;
    }

    // The input is written while the output is read, so that neither side can block the other.
    ::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    int inFd = in.write;
    // With nothing to send, the child gets the end of its input at once.
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    int outFd = out.read;
    int errFd = err.read;
    // The loop ends when the streams are closed, not when the child exits: a grandchild that
    // inherited an output stream keeps it going.
    while (inFd >= 0 || outFd >= 0 || errFd >= 0) {
        // poll ignores entries with a negative descriptor and sets their revents to 0, so a closed
        // stream can keep its place.
        pollfd fds[3] = {{inFd, POLLOUT, 0}, {outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        // The 60000 ms start anew with each poll, so they limit the time without any event, not
        // the whole run.
        if (::poll(fds, 3, 60000) <= 0) {
            ADD_FAILURE() << program << " did not finish within a minute";
            ::kill(pid, SIGKILL);
            break;
        }
        // Events other than POLLOUT count too: once the child has closed its input, write fails,
        // and with SIGPIPE ignored that closes the stream instead of ending the test.
        if (inFd >= 0 && fds[0].revents != 0) {
            const ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n < 0 || written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
        // A hang-up can be reported while data is still in the pipe, so only a read that returns
        // nothing closes the stream. fd is a reference: setting it to -1 is what lets the outer
        // loop end.
        const auto drain = [](int& fd, short revents, std::string& into) {
            if (fd < 0 || revents == 0)
                return;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fd);
                fd = -1;
            }
        };
        drain(outFd, fds[1].revents, result.out);
        drain(errFd, fds[2].revents, result.err);
    }
    // Something is still open here only after the timeout has broken off the loop.
    for (int fd : {inFd, outFd, errFd})
        if (fd >= 0)
            ::close(fd);

    int status = 0;
    // A child ended by a signal, such as the SIGKILL above, leaves exitStatus at -1.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

namespace {

// A new empty file in the temporary folder, open for writing; its path is returned in path.
int MakeOutputFile(std::string& path) {
    path = (std::filesystem::temp_directory_path() / "parlo-out-XXXXXX").string();
    // mkostemp replaces the six X in place, so path holds the real name afterwards.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        ADD_FAILURE() << "cannot create an output file: " << errno;
    return fd;
}

// Reads from the beginning at each call, so it can be used while the child is still writing. A
// file that cannot be opened gives an empty text.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& workDir,
                                     const std::vector<EnvironmentVariable>& environment) {
    const int outFd = MakeOutputFile(outPath_);
    const int errFd = MakeOutputFile(errPath_);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    const std::vector<char*> argv = Pointers(argvText);
    std::vector<std::string> envText = ChildEnvironment(environment);
    const std::vector<char*> envp = Pointers(envText);

    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on.
        ::dup2(nullFd, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        if (::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // Only a failed fork leaves the object not started. A program that execve cannot run counts as
    // started and shows up as exit status 127.
    if (pid_ < 0)
        ADD_FAILURE() << "fork: " << errno;
    for (int fd : {outFd, errFd, nullFd})
        if (fd >= 0)
            ::close(fd);
}

BackgroundProgram::~BackgroundProgram() {
    // Running also collects a child that has already ended, so only a live one is killed. The wait
    // after the kill keeps it from staying behind as a zombie.
    if (Running()) {
        Signal(SIGKILL);
        WaitForExit(std::chrono::seconds(5));
    }
    ::unlink(outPath_.c_str());
    ::unlink(errPath_.c_str());
}

void BackgroundProgram::Signal(int signalNumber) {
    // Once the status is collected, the system may give the pid to another process. A pid of -1
    // must not get through either, since kill would then signal every process it may.
    if (pid_ > 0 && !exitStatus_)
        ::kill(pid_, signalNumber);
}

bool BackgroundProgram::Running() {
    return pid_ > 0 && !WaitForExit(std::chrono::milliseconds(0));
}

std::optional<int> BackgroundProgram::WaitForExit(std::chrono::milliseconds timeout) {
    // The system hands out an exit status only once, so later calls answer from the kept one.
    if (exitStatus_ || pid_ <= 0)
        return exitStatus_;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // The child is checked before the clock, so a timeout of 0, as Running passes, still takes
        // one look.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return exitStatus_;
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string BackgroundProgram::Out() const {
    return FileText(outPath_);
}

std::string BackgroundProgram::Err() const {
    return FileText(errPath_);
}

}  // namespace testsupport
