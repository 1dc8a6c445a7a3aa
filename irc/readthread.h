// TIdIRCReadThread: reads the server's lines on a thread of its own and hands each one to the
// main thread, waiting until it has been processed. The thread owns itself and ends on its own.
// It knows only its connection (irc/connection.h), never what the lines mean.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "irc/transport.h"

namespace irc {

class HandOver;
class TIdIRCReadThread;

// Where a reader's reports go, on the main thread inside the hand-over (the connection).
class ReaderReports {
  public:
    virtual ~ReaderReports() = default;
    virtual void LineArrived(const TIdIRCReadThread* reader, const std::string& line) = 0;
    virtual void ReaderEnded(const TIdIRCReadThread* reader, const std::string& why) = 0;
};

// What the connection shares with its reader and its opener. The pointer is used only on the
// main thread and only while alive is set; the connection clears alive (on the main thread) when
// it is destroyed, so an operation still queued for the main thread can tell that it is gone.
struct ConnectionLink {
    explicit ConnectionLink(ReaderReports* owner) : connection(owner) {}
    ReaderReports* const connection;
    std::atomic<bool> alive{true};
};

class TIdIRCReadThread : public std::enable_shared_from_this<TIdIRCReadThread> {
  public:
    TIdIRCReadThread(std::shared_ptr<ConnectionLink> link, std::shared_ptr<Transport> transport,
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

    std::shared_ptr<ConnectionLink> link_;
    std::shared_ptr<Transport> transport_;
    std::shared_ptr<HandOver> handOver_;
    const ReadSettings settings_;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace irc
