// Running one of our programs as a user's shell script would: in a folder of its own, with text
// piped to its standard input, and its output and exit status collected.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
    int exitStatus = -1;  // -1 when it did not exit normally (a signal)
    std::string out;
    std::string err;
};

struct EnvironmentVariable {
    std::string name;
    std::string value;
};

// Runs program with args in workDir, with the given variables set on top of this process's
// environment, writes input to its standard input and closes it, and waits for it to end.
// Failures to start it are reported as gtest failures.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, const std::string& input = "",
                         const std::vector<EnvironmentVariable>& environment = {});

// One of our programs running in the background, as a service manager runs it: its output and
// error streams go to files, it can be sent signals, and it is killed if still running when the
// object goes.
class BackgroundProgram {
  public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workDir,
                      const std::vector<EnvironmentVariable>& environment = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signalNumber);
    // The exit status once it ended (-1 after a signal), or nullopt when it still runs after the
    // timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool Running();

    // What it wrote so far.
    std::string Out() const;
    std::string Err() const;

  private:
    std::string outPath_;
    std::string errPath_;
    int pid_ = -1;
    std::optional<int> exitStatus_;
};

}  // namespace testsupport
