// The program's own settings file, next to the knowledge base.
#include "app/lastprofile.h"

#include "platform/inifile.h"

namespace app {
namespace {

platform::IniFile ProgramSettings(const std::string& baseDir) {
    return platform::IniFile(baseDir + "Parlo-M4T.ini");
}

}  // namespace

std::string ReadLastProfile(const std::string& baseDir) {
    return ProgramSettings(baseDir).ReadString("Program", "LastProfile", "");
}

void RememberLastProfile(const std::string& baseDir, const std::string& name) {
    ProgramSettings(baseDir).WriteString("Program", "LastProfile", name);
}

}  // namespace app
