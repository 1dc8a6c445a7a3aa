// Setting up a profile from the terminal, without a window or a display: --set, --show,
// --password and the --configure wizard. Each takes the base folder and the streams it talks
// through, so that tests drive it like a pipe, and returns the program's exit status: 0 when
// done, 2 when refused (nothing is written then), 1 when a file could not be written.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace app {

// Each assignment is SECTION/KEY=VALUE (Windows-1252). All are checked before any is written;
// a profile that does not exist yet is made with every default first.
int SetProfileValues(const std::string& baseDir, const std::string& name,
                     const std::vector<std::string>& assignments, std::ostream& out,
                     std::ostream& err);

// Every setting as SECTION/KEY=VALUE in the order of the options dialog, a value that --set would
// refuse followed by "    # refused: accepted: ..."; the SASL password as IRC/SaslPassword=****
// when one is saved, never its text.
int ShowProfile(const std::string& baseDir, const std::string& name, std::ostream& out,
                std::ostream& err);

// Reads one line, the SASL password, into PROFILES/NAME.secret (mode 0600); an empty line
// removes the saved password. On a terminal the typing is not echoed.
int ReadProfilePassword(const std::string& baseDir, const std::string& name, std::istream& in,
                        std::ostream& out, std::ostream& err);

// Asks for the settings a service needs, one line per answer, each with its current value as
// the default that an empty answer keeps; writes them at the end and prints the command that
// starts the service. Every question is asked, in one order, whatever the answers before it (the
// password without an account takes an empty line); input that ends before the last answer, or
// a refused answer from anything but a terminal, writes nothing and gives 2.
int ConfigureProfile(const std::string& baseDir, const std::string& name, std::istream& in,
                     std::ostream& out, std::ostream& err);

}  // namespace app
