// A wait that keeps the window alive: the user-interface queue (clicks, painting, the IRC
// reader's hand-overs) is serviced until the given number of milliseconds has passed.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/tickcount.h"

namespace app {

// Returns as soon as the elapsed time, an unsigned 32-bit difference of the tick counter (right
// across its wrap to 0), reaches ms; a duration of 0 or less services the queue once. Between
// events the thread sleeps in the event loop, so a long wait costs almost no processor time.
void WaitWithMessages(std::int32_t ms,
                      const platform::TickSource& ticks = platform::SystemTickCount);

}  // namespace app
