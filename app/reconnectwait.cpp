// The reconnect waits as plain arithmetic, apart from the one draw of the random shift.
#include "app/reconnectwait.h"

#include <algorithm>

namespace app {

std::int32_t NominalReconnectWaitMs(int tryNumber) {
    std::int32_t wait = kFirstReconnectWaitMs;
    // Checking the cap before each doubling keeps a huge try number from overflowing: try 6 stops
    // at 64000, which the return cuts to 60000.
    for (int n = 1; n < tryNumber && wait < kLongestReconnectWaitMs; ++n)
        wait *= 2;
    return std::min(wait, kLongestReconnectWaitMs);
}

std::int32_t ReconnectWaitMs(int tryNumber, platform::RandomSource& random) {
    const std::int32_t nominal = NominalReconnectWaitMs(tryNumber);
    const std::int32_t spread = nominal / 5;
    // Try 1 has a spread of 400, so its wait lies between 1600 and 2400 ms.
    const std::int32_t shift = random.DrawIndex(2 * spread + 1) - spread;
    return std::min(nominal + shift, kLongestReconnectWaitMs);
}

int TryAfterLoss(int nextTry, std::uint32_t msOnline) {
    return msOnline >= kStableOnlineMs || nextTry < 1 ? 1 : nextTry;
}

std::int32_t SecondsLeft(std::int32_t ms) {
    // 1000 ms gives 1, 1001 gives 2.
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

}  // namespace app
