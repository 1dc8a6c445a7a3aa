// An IRC client wired to a scripted connection and a hand-over the test pumps: the usual set-up
// for tests of the client without sockets or an event loop.
//
//   ScriptedClient s;
//   s.Connect();                          // registration lines are in s.Server().Written()
//   s.Server().FeedLine(":srv 001 Nick :Welcome");
//   s.PumpUntil([&] { return ...; });     // the reader hands the line over to this thread
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "irc/idirc.h"
#include "tests/support/faketransport.h"
#include "tests/support/manualclock.h"
#include "tests/support/queuehandover.h"

namespace testsupport {

class ScriptedClient {
  public:
    FakeNetwork network;
    std::shared_ptr<QueueHandOver> handOver = std::make_shared<QueueHandOver>();
    // The client's own waits (pacing, keep-alive) run on this clock: nothing fires unless the
    // test advances it.
    ManualClock clock;
    irc::TIdIRC client{network.Factory(), handOver};

    ScriptedClient() {
        client.Host = "127.0.0.1";
        client.SetClock(clock.Timers(), clock.Ticks());
    }
    // The reader must not wait for a hand-over that nobody pumps any more.
    ~ScriptedClient() { handOver->Shutdown(); }

    void Connect() { client.ConnectToServer(); }
    FakeTransport& Server() { return *network.Last(); }
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return handOver->PumpUntil(done, timeout);
    }
    void PumpFor(std::chrono::milliseconds duration) { handOver->PumpFor(duration); }
};

}  // namespace testsupport
