// Running one of our programs as a user's shell script would: in a folder of its own, with text
// piped to its standard input, and its output and exit status collected.
#pragma once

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

}  // namespace testsupport
