// The connection to one server, apart from what its lines mean: the transport, the opening (name
// lookup, connect, TLS), the reading thread, the outgoing queue and the backlog's watch, and the
// keep-alive. What it has to say goes to its ConnectionSide: "opened", "open failed", "line" and
// "ended (why)" come from other threads and reach the side only through the hand-over, on the main
// thread; the rest is said on the main thread by a call made there.
//
// Threads. Every member below is written and read on the main thread only; the other threads
// hold shared parts of their own and reach the connection only through the hand-over:
//
//   field            written by                      guarded by
//   transport_       main (Open, Close)              main only; the opener and the reader hold
//                                                    their own share of the same transport
//   reader_          main (StartReading, Close,      main only; the reader thread holds itself
//                    the reader's end)
//   openTry_         main; its outcome by the        the hand-over: the opener fills it, then
//                    opener thread                   hands its report over and never touches it
//                                                    again
//   link_->alive     main (destruction)              atomic; read by the hand-over's operations
//   queue_, watches  main                            main only (their timers fire on main)
//
// The transport's own fields are listed in irc/transport.h and irc/tcptransport.h.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "irc/keepalive.h"
#include "irc/notethrottle.h"
#include "irc/readthread.h"
#include "irc/sendqueue.h"
#include "irc/transport.h"
#include "irc/watch.h"
#include "irc/wireencoding.h"
#include "irc/writewatch.h"
#include "platform/tickcount.h"
#include "platform/timer.h"

namespace irc {

class HandOver;

// What the connection tells the protocol side. Every call comes on the main thread.
class ConnectionSide {
  public:
    virtual ~ConnectionSide() = default;

    // ---- from other threads, through the hand-over
    // A line arrived; what it raises ends that line only.
    virtual void LineReceived(const std::string& line) = 0;
    // The reader ended on its own (the server closed, a failure, a line too long): the
    // connection is closed already, and its watches are gone.
    virtual void Ended(const std::string& why) = 0;

    // ---- on the main thread
    // A line went to the network.
    virtual void LineSent(const std::string& line) = 0;
    // The number of lines waiting in the outgoing queue changed.
    virtual void WaitingChanged(std::size_t waiting) = 0;
    // Something the operator should read (lines lost or dropped).
    virtual void Note(const std::string& text) = 0;
    // The keep-alive's question is due; the side sends it (SendNow), or gives up.
    virtual void PingDue() = 0;
    // A watch gave the connection up as dead; the note says why.
    virtual void GaveUp(const std::string& note) = 0;
};

// Where to connect.
struct ConnectTarget {
    std::string host;
    int port = 6667;
    std::string boundIp;  // empty: any local address
};

// How one opening ended. Opened: the connection is open; localAddress is the local host's
// address found on the way (empty when a bound address was given), or localAddressError the
// failure of that look-up. Failed: error is what the open raised. CalledOff: Close called the
// open off while it ran; nothing failed.
struct OpenOutcome {
    enum Kind { Opened, Failed, CalledOff };
    Kind kind = Failed;
    std::exception_ptr error;
    std::string localAddress;
    std::exception_ptr localAddressError;
};

// How the main thread waits while a connection opens on a thread of its own: Wait returns once
// Wake has been called, and meanwhile runs the hand-overs (the opening's report among them) and
// whatever else the thread has to do. Wake comes on the main thread from that report; only when
// the hand-over is gone does it come from the opening's thread.
class OpenWait {
  public:
    virtual ~OpenWait() = default;
    virtual void Wait() = 0;
    virtual void Wake() = 0;
};

// The wait through the Qt event loop: a nested loop that the report ends.
std::shared_ptr<OpenWait> MakeEventLoopWait();

class Connection : private ReaderReports {
  public:
    // Makes the transport for one opening; every opening gets a fresh one.
    using TransportFactory = std::function<std::shared_ptr<Transport>()>;

    Connection(ConnectionSide& side, TransportFactory makeTransport,
               std::shared_ptr<HandOver> handOver);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetClock(platform::TimerFactory timers, platform::TickSource ticks);
    void SetSendPace(std::function<SendPace()> pace) { queue_->SetPace(std::move(pace)); }
    // Without a wait, a connection opens on the calling thread.
    void SetOpenWait(std::shared_ptr<OpenWait> wait) { openWait_ = std::move(wait); }

    // ---- opening and closing
    // Opens a fresh transport in the encoding and returns how the opening ended: once, when its
    // report has come. Raises only when an opening is under way already.
    OpenOutcome Open(const ConnectTarget& target, TIdIRCEncoding encoding);
    bool Opening() const { return openTry_ != nullptr; }
    // Starts the reading thread on the open connection.
    void StartReading(const ReadSettings& settings);
    // Starts the keep-alive and the backlog's watch.
    void StartWatches();
    // Ends the watches, stops the reader (it tells nothing more) and closes the transport; an
    // opening under way is called off. The queued lines stay until DropQueued.
    void Close();
    // Lets an earlier reader go without a word, before the next opening.
    void ForgetReader();
    // Ends the keep-alive and the backlog's watch.
    void StopWatches();
    bool IsOpen() const;

    // ---- sending
    // Writes one line now (ahead of the queue) and tells LineSent. Raises when the connection is
    // gone or the write fails.
    void SendNow(const std::string& line);
    // Queues the line in its lane, to go at the pace.
    void Queue(std::string line, const std::string& lane) { queue_->Add(std::move(line), lane); }
    std::size_t Waiting() const { return queue_->Waiting(); }
    std::size_t DropLane(const std::string& lane) { return queue_->DropLane(lane); }
    // Forgets the queued lines and notes how many were not sent.
    void DropQueued();
    TIdIRCEncoding Encoding() const { return encoding_; }

    // ---- what the protocol side tells it and asks of it
    void PongHeard();
    std::optional<std::uint32_t> LagMs() const;
    // The TLS protocol of the last connection opened ("TLSv1.3"); empty for plain text.
    std::string TlsProtocol() const;
    const TIdIRCReadThread* Reader() const { return reader_.get(); }

  private:
    // ---- the reader's reports (main thread, inside the hand-over)
    void LineArrived(const TIdIRCReadThread* reader, const std::string& line) override;
    void ReaderEnded(const TIdIRCReadThread* reader, const std::string& why) override;

    struct OpenTry;
    // How often the operator hears of lines a full queue dropped.
    static constexpr std::uint32_t kNoteIntervalMs = 60'000;

    // The queue and its note on the current clock.
    void MakeQueue();
    // A watch's timer and the decisions it carries out.
    void Follow(WatchDecision decision, std::unique_ptr<platform::Timer>& timer,
                const std::function<void()>& woken, bool keepRunningLook);
    void KeepAliveWoken();
    void WriteWatchWoken();
    void NoteUnsent(std::size_t count);

    ConnectionSide& side_;
    TransportFactory makeTransport_;
    std::shared_ptr<HandOver> handOver_;
    std::shared_ptr<ConnectionLink> link_;
    platform::TimerFactory timers_ = platform::MakeEventLoopTimer;
    platform::TickSource ticks_ = platform::SystemTickCount;
    std::shared_ptr<OpenWait> openWait_;

    std::shared_ptr<Transport> transport_;  // the current connection, if any
    std::shared_ptr<Transport> wire_;       // the same without the encoding view
    TIdIRCEncoding encoding_ = enUTF8;
    std::shared_ptr<TIdIRCReadThread> reader_;
    std::shared_ptr<OpenTry> openTry_;  // the opening under way

    std::unique_ptr<SendQueue> queue_;
    std::unique_ptr<ThrottledNotes> droppedNotes_;
    std::optional<KeepAlive> keepAlive_;  // while a connection is open
    std::optional<WriteWatch> writeWatch_;
    std::unique_ptr<platform::Timer> keepAliveTimer_;
    std::unique_ptr<platform::Timer> writeWatchTimer_;
};

}  // namespace irc
