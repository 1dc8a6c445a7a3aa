// The fake reads with the production line buffer, so length limits and line ends behave as on
// a socket; received data moves from the "wire" into the buffer only when no line is complete.
#include "tests/support/faketransport.h"

#include <cerrno>
#include <cstring>

namespace testsupport {

namespace {

// Plays the server's end of a connection in memory. Feed and ServerClose change the state under
// mutex_ and wake ReadLine, which waits on changed_ until it has a line or a reason to throw.
// Client writes go to written_, or with takesNoBytes to unsent_ until ServerReads moves them over.
// The reader trace stands outside the mutex: its flags are atomic and are set by the reading
// thread itself. FakeNetwork makes a transport for each factory call and keeps it, so a test can
// examine it after the client has let go.
irc::SocketError NotConnected() {
    return irc::SocketError(ENOTCONN, std::strerror(ENOTCONN));
}

// Marks the traces of the connections a thread has read from as ended when the thread ends.
// Thread-local objects are destroyed after the thread's function has returned, so by then the
// reader has let go of everything it held.
class ThreadEndNotice {
  public:
    ~ThreadEndNotice() {
        for (const auto& trace : traces_)
            trace->ended = true;
    }
    void Add(std::shared_ptr<FakeTransport::ReaderTrace> trace) {
        traces_.push_back(std::move(trace));
    }

  private:
    std::vector<std::shared_ptr<FakeTransport::ReaderTrace>> traces_;
};

void TraceReadingThread(const std::shared_ptr<FakeTransport::ReaderTrace>& trace) {
    // Built when a thread first reads and destroyed with that thread; one notice serves all the
    // connections the thread reads from.
    thread_local ThreadEndNotice notice;
    // exchange returns the old value, so a trace is added once, by the first thread to read. A
    // second thread reading from the same transport would not be followed.
    if (!trace->started.exchange(true))
        notice.Add(trace);
}

}  // namespace

void FakeTransport::Open(const std::string& host, int port, const std::string& boundIp) {
    std::lock_guard lock(mutex_);
    // Stored before the scripted failure, so a test can also check where a failed attempt was
    // heading.
    host_ = host;
    port_ = port;
    boundIp_ = boundIp;
    if (!script_.openError.empty())
        throw irc::SocketError(ECONNREFUSED, script_.openError);
    connected_ = true;
}

void FakeTransport::Close() {
    {
        std::lock_guard lock(mutex_);
        connected_ = false;
        closedByClient_ = true;
    }
    changed_.notify_all();
}

void FakeTransport::WriteLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (!connected_)
        throw NotConnected();
    // The index is the number of lines already in written_. With failWriteAt 2, writes 0 and 1
    // succeed; a failed write is not stored, so the size stays at 2 and later ones fail too.
    if (script_.failWriteAt >= 0 && static_cast<int>(written_.size()) >= script_.failWriteAt) {
        throw irc::SocketError(EPIPE, std::strerror(EPIPE));
    }
    if (script_.takesNoBytes) {
        unsent_.push_back(line);
        return;
    }
    written_.push_back(line);
}

irc::WriteBacklog FakeTransport::Backlog() const {
    std::lock_guard lock(mutex_);
    irc::WriteBacklog backlog;
    backlog.taken = taken_;
    // The 2 stands for the CR LF that the stored lines lack: "PING x" counts as 8 bytes.
    for (const std::string& line : unsent_)
        backlog.unsent += line.size() + 2;
    return backlog;
}

void FakeTransport::ServerReads() {
    std::lock_guard lock(mutex_);
    for (std::string& line : unsent_) {
        // The size has to be taken before the move, which leaves the line with unspecified
        // content.
        taken_ += line.size() + 2;
        written_.push_back(std::move(line));
    }
    unsent_.clear();
}

std::vector<std::string> FakeTransport::Unsent() const {
    std::lock_guard lock(mutex_);
    return unsent_;
}

std::string FakeTransport::ReadLine(const irc::ReadSettings& settings) {
    TraceReadingThread(readerTrace_);
    std::unique_lock lock(mutex_);
    std::string line;
    for (;;) {
        // The order of the checks is the rule here: a close by the client wins even over complete
        // lines, then come buffered lines, then fed bytes, and the server's close comes last.
        if (closedByClient_)
            throw NotConnected();
        if (buffer_.TakeLine(line, settings.limits))
            return line;
        if (!wire_.empty()) {
            buffer_.Append(wire_);
            wire_.clear();
            continue;
        }
        // Reached only when the wire is empty and no line is complete, so a rest without a line
        // end is dropped. Clearing the buffer also lets CheckForDisconnect throw from now on.
        if (serverClosed_) {
            peerClosedSeen_ = true;
            connected_ = false;
            buffer_.Clear();
            throw irc::ConnectionClosedGracefully();
        }
        // The wait releases the mutex, so Feed and the closing calls can get in; after waking, the
        // checks start from the top.
        changed_.wait(lock);
    }
}

void FakeTransport::CheckForDisconnect() {
    std::lock_guard lock(mutex_);
    // peerClosedSeen_ is set by ReadLine, so a server close that the reader has not come to yet
    // does not throw here.
    if (peerClosedSeen_ && buffer_.Empty())
        throw irc::ConnectionClosedGracefully();
}

bool FakeTransport::Connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

std::string FakeTransport::LocalAddress() {
    std::lock_guard lock(mutex_);
    if (!script_.localAddressError.empty()) {
        throw irc::SocketError(EADDRNOTAVAIL, script_.localAddressError);
    }
    return script_.localAddress;
}

void FakeTransport::Feed(std::string_view bytes) {
    {
        std::lock_guard lock(mutex_);
        wire_.append(bytes);
    }
    // Notified after the lock is released, so the woken reader does not run straight into a held
    // mutex.
    changed_.notify_all();
}

void FakeTransport::FeedLine(std::string_view line) {
    Feed(std::string(line) + "\r\n");
}

void FakeTransport::ServerClose() {
    {
        std::lock_guard lock(mutex_);
        serverClosed_ = true;
    }
    changed_.notify_all();
}

std::vector<std::string> FakeTransport::Written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::string FakeTransport::Host() const {
    std::lock_guard lock(mutex_);
    return host_;
}

int FakeTransport::Port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

std::string FakeTransport::BoundIp() const {
    std::lock_guard lock(mutex_);
    return boundIp_;
}

bool FakeTransport::ClosedByClient() const {
    std::lock_guard lock(mutex_);
    return closedByClient_;
}

bool FakeTransport::ReaderEnded() const {
    // Stays false for a connection that nobody has read from.
    return readerTrace_->started && readerTrace_->ended;
}

irc::TIdIRC::TransportFactory FakeNetwork::Factory() {
    return [this] {
        // The script is copied at the moment of connecting, so changing it affects later
        // connections only.
        auto transport = std::make_shared<FakeTransport>(script);
        std::lock_guard lock(mutex_);
        made_.push_back(transport);
        return std::shared_ptr<irc::Transport>(transport);
    };
}

std::shared_ptr<FakeTransport> FakeNetwork::Last() const {
    std::lock_guard lock(mutex_);
    // Null until the client has connected for the first time.
    return made_.empty() ? nullptr : made_.back();
}

int FakeNetwork::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(made_.size());
}

}  // namespace testsupport
