// The one error type of the program. Its message is shown to the operator exactly as it stands,
// so the texts below are the program's own wording, character for character.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "File not found"
Error FileNotFound();
// "'<text>' is not a valid integer value"
Error NotAValidInteger(std::string_view text);
// "'<text>' is not a number from 1 to 1000"
Error NotANumberFrom1To1000(std::string_view text);
// "List index out of bounds (<index>)"
Error ListIndexOutOfBounds(int index);
// "Unable to write to <path>"
Error UnableToWrite(std::string_view path);
// An I/O error from errno: "File not found" for a missing file, "Access denied" for a refused
// one, otherwise the system's text.
Error FromErrno(int errnoValue);

}  // namespace platform
