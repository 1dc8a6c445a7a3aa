// The chat console's folder for per-user files.
#include "tools/chathome.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/textfile.h"

namespace tools {

// Both factories pass the private constructor a path ending in "/" and a flag that makes the
// destructor delete the folder; a move hands that flag on, so two objects never both remove one
// scratch folder.
ChatHome ChatHome::Scratch() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        throw platform::Error("no temporary folder: " + error.message());
    std::string pattern = (temp / "parlom4t-chat-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern names the real folder afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw platform::Error("cannot make a scratch folder in " + temp.string() + ": " +
                              platform::FromErrno(errno).what());
    return ChatHome(platform::FolderPrefix(pattern), true);
}

ChatHome ChatHome::Kept(const std::string& dir) {
    std::error_code error;
    // An absolute path keeps naming the same folder if the working directory changes later.
    const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    if (!error)
        std::filesystem::create_directories(absolute, error);
    if (error || !std::filesystem::is_directory(absolute))
        throw platform::Error("cannot use " + dir + " as the home folder" +
                              (error ? ": " + error.message() : std::string()));
    return ChatHome(platform::FolderPrefix(absolute.string()), false);
}

ChatHome::ChatHome(ChatHome&& other) noexcept
    : baseDir_(std::move(other.baseDir_)), scratch_(other.scratch_) {
    // The moved-from object is still destroyed; with its flag set it would delete the folder now
    // in use.
    other.scratch_ = false;
}

ChatHome::~ChatHome() {
    if (!scratch_)
        return;
    // With an error code, a failed removal is not thrown out of the destructor, which would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(baseDir_, ignored);
}

}  // namespace tools
