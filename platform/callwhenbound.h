// Optional callbacks: an event, a hook or a notification that its owner may leave unbound.
// Calling one that nobody bound is not an error but "nobody listens", so every caller skips it
// the same way, here.
#pragma once

#include <utility>

namespace platform {

// Calls the handler with the arguments when one is bound; does nothing otherwise.
template <typename Handler, typename... Args>
void CallWhenBound(const Handler& handler, Args&&... args) {
    if (handler)
        handler(std::forward<Args>(args)...);
}

}  // namespace platform
