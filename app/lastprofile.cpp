// The program's own settings file, next to the knowledge base.
#include "app/lastprofile.h"

namespace app {

platform::IniFile ProgramSettings(const std::string& baseDir) {
    return platform::IniFile(baseDir + "Parlo-M4T.ini");
}

std::string ReadLastProfile(const std::string& baseDir) {
    return ProgramSettings(baseDir).ReadString(kProgramSection, "LastProfile", "");
}

void RememberLastProfile(const std::string& baseDir, const std::string& name) {
    ProgramSettings(baseDir).WriteString(kProgramSection, "LastProfile", name);
}

}  // namespace app
