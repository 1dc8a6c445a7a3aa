// The program's error texts in one place, so that every part raises them with the same wording.
#include "platform/error.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

Error FileNotFound() {
    return Error("File not found");
}

namespace {

// "'<text>'<rest>", built by appending (the compiler warns about a chain of + here).
Error Quoted(std::string_view text, std::string_view rest) {
    std::string message;
    message.reserve(text.size() + rest.size() + 2);
    message.append("'").append(text).append("'").append(rest);
    return Error(message);
}

}  // namespace

Error NotAValidInteger(std::string_view text) {
    return Quoted(text, " is not a valid integer value");
}

Error NotANumberFrom1To1000(std::string_view text) {
    return Quoted(text, " is not a number from 1 to 1000");
}

Error ListIndexOutOfBounds(int index) {
    return Error("List index out of bounds (" + std::to_string(index) + ")");
}

Error UnableToWrite(std::string_view path) {
    return Error("Unable to write to " + std::string(path));
}

Error FromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return FileNotFound();
        case EACCES:
        case EPERM:
            return Error("Access denied");
        default:
            return Error(std::strerror(errnoValue));
    }
}

}  // namespace platform
