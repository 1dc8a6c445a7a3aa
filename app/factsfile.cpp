// The facts file.
#include "app/factsfile.h"

#include "app/userfiles.h"
#include "platform/textfile.h"

namespace app {

// Moves a user's facts between memory and disk. Loading hands the file to the engine line by line;
// saving builds the whole content first, then touches the file only if it has to. Both use the
// file calls carried by the writes argument.
std::string UserFactsPath(const std::string& baseDir, const std::string& nick) {
    return UserDir(baseDir, nick) + "/facts.PM2";
}

void LoadUserFacts(const std::string& baseDir, const std::string& nick, engine::UserFacts& facts,
                   const FileWrites& writes) {
    // Cleared before the missing-file return, so facts loaded earlier for another nick cannot
    // remain.
    facts.Clear();
    const std::string path = UserFactsPath(baseDir, nick);
    if (platform::KindOf(writes.Calls(), path) == platform::PathKind::Missing)
        return;
    platform::TextReader reader(path, writes.Calls());
    std::string line;
    while (reader.ReadLine(line))
        engine::ReadFactsLine(line, facts);
}

void SaveUserFacts(const std::string& baseDir, const std::string& nick,
                   const engine::UserFacts& facts, const FileWrites& writes) {
    const std::string path = UserFactsPath(baseDir, nick);
    const std::string bytes = engine::FactsFileBytes(facts);
    const platform::FileCalls& calls = writes.Calls();
    writes.Attempt(path, [&] {
        // Empty facts over an existing file still go on, so facts since dropped do not return at
        // the next load.
        if (bytes.empty() && platform::KindOf(calls, path) == platform::PathKind::Missing)
            return;
        if (!platform::FileHolds(path, bytes, calls))
            platform::WriteFileAtomically(path, bytes, platform::FileAccess::Inherited, calls);
    });
}

}  // namespace app
