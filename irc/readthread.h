// TIdIRCReadThread: reads the server's lines on a thread of its own and hands each one to the
// main thread, waiting until it has been processed. The thread owns itself and ends on its own.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "irc/transport.h"

namespace irc {

class TIdIRC;
class HandOver;

// What the client shares with its readers. The client pointer is used only on the main thread
// and only while alive is set; the client clears alive (on the main thread) when it is
// destroyed, so an operation still queued for the main thread can tell that the client is gone.
struct ClientLink {
    explicit ClientLink(TIdIRC* owner) : client(owner) {}
    TIdIRC* const client;
    std::atomic<bool> alive{true};
};

class TIdIRCReadThread : public std::enable_shared_from_this<TIdIRCReadThread> {
  public:
    TIdIRCReadThread(std::shared_ptr<ClientLink> link, std::shared_ptr<Transport> transport,
                     std::shared_ptr<HandOver> handOver, ReadSettings settings);

    // Starts the thread; it keeps this object alive until it ends.
    void Start();
    // Marks the reader as stopped without waiting for it. A read in progress ends when the
    // connection is closed; a line read after the request is not handed over.
    void Stop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }

    // The last line read; written before each hand-over, read on the main thread during it.
    std::string ReceivedLine;

  private:
    void Execute();
    void WorkStep();
    void Finish(const std::string& reason);

    std::shared_ptr<ClientLink> link_;
    std::shared_ptr<Transport> transport_;
    std::shared_ptr<HandOver> handOver_;
    const ReadSettings settings_;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace irc
