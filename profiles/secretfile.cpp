// The password file: created private, refused when it is not.
#include "profiles/secretfile.h"

#include <cerrno>

#include "platform/error.h"
#include "platform/textfile.h"
#include "profiles/privatefile.h"
#include "profiles/profilefile.h"

namespace profiles {

// Stores a profile's two secrets as lines of one file and reads them back by position. Reading
// goes through ReadPrivateFile and then LineAt, once per secret; writing replaces the whole file
// or removes it.
std::string SecretPath(const std::string& baseDir, const std::string& name) {
    return ProfileFolder(baseDir) + "/" + name + ".secret";
}

namespace {

// The line that starts at `from`, and where the next one starts (npos after the last).
std::string LineAt(const std::string& content, std::size_t& from) {
    // Also catches npos left by an earlier call, so reading past the last line keeps giving empty
    // strings.
    if (from >= content.size()) {
        from = std::string::npos;
        return {};
    }
    const std::size_t end = content.find_first_of("\r\n", from);
    std::string line = content.substr(from, end == std::string::npos ? end : end - from);
    if (end == std::string::npos) {
        from = end;
    } else {
        // CR LF counts as one line end. In "pw\r\nkey\n" the first call finds end 2 and moves from
        // to 4; the second returns "key" and sets from to 8, the content's size.
        from = content.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    }
    return line;
}

}  // namespace

Secrets ReadSecrets(const std::string& baseDir, const std::string& name,
                    const platform::FileCalls& calls) {
    const std::string path = SecretPath(baseDir, name);
    const std::optional<std::string> content = ReadPrivateFile(path, "password file", calls);
    if (!content)
        return {};
    Secrets secrets;
    std::size_t from = 0;
    // The two calls share from, so their order decides which line becomes which secret.
    secrets.saslPassword = LineAt(*content, from);
    secrets.commandChannelKey = LineAt(*content, from);
    return secrets;
}

std::string ReadSecret(const std::string& baseDir, const std::string& name,
                       const platform::FileCalls& calls) {
    return ReadSecrets(baseDir, name, calls).saslPassword;
}

void WriteSecrets(const std::string& baseDir, const std::string& name, const Secrets& secrets,
                  const platform::FileCalls& calls) {
    const std::string path = SecretPath(baseDir, name);
    if (secrets.saslPassword.empty() && secrets.commandChannelKey.empty()) {
        // A file that is already absent is the wanted result, so ENOENT is not an error.
        if (calls.unlink(path.c_str()) != 0 && errno != ENOENT) {
            throw platform::UnableToWrite(path);
        }
        return;
    }
    // A file without a key keeps the one line it always had.
    std::string content = secrets.saslPassword + "\n";
    // An empty password still writes its line: with key "k" the content is "\nk\n", which keeps
    // the key on line two.
    if (!secrets.commandChannelKey.empty()) {
        content += secrets.commandChannelKey + "\n";
    }
    try {
        platform::WriteFileAtomically(path, content, platform::FileAccess::OwnerOnly, calls);
    } catch (const platform::Error&) {
        throw platform::UnableToWrite(path);
    }
}

void WriteSecret(const std::string& baseDir, const std::string& name, std::string_view password,
                 const platform::FileCalls& calls) {
    // The empty key replaces a stored one, and an empty password here removes the file.
    WriteSecrets(baseDir, name, Secrets{std::string(password), {}}, calls);
}

}  // namespace profiles
