// What the error box says.
#include "platform/errorbox.h"

namespace platform {

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && message.back() == '.') {
        return message;
    }
    return message + ".";
}

}  // namespace platform
