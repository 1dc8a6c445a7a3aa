// The encoding of the lines on the wire. Inside, every text is Windows-1252; with UTF-8 on the
// wire, the conversion happens in the transport that EncodingTransport wraps around the
// connection, so that everything above it (splitting, tables, events, the owner's logs) sees
// Windows-1252 only, and a sent line is converted at the last step before it is written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "irc/transport.h"

namespace irc {

enum TIdIRCEncoding {
    enUTF8,         // UTF-8 out; in, each line as UTF-8 when it is valid UTF-8, else Windows-1252
    enWindows1252,  // every byte passed through as it is
};

// The setting's text: "Windows-1252" passes bytes through; every other value means UTF-8, the
// default.
TIdIRCEncoding EncodingNamed(std::string_view name);

// A received line as Windows-1252.
std::string FromWire(std::string_view line, TIdIRCEncoding encoding);
// A Windows-1252 line as it goes out.
std::string ToWire(std::string_view line, TIdIRCEncoding encoding);
// The bytes a Windows-1252 text takes on the wire.
std::size_t WireSize(std::string_view text, TIdIRCEncoding encoding);
// The length, in Windows-1252 bytes, of the longest beginning of text that takes at most
// wireBytes on the wire; a cut there never falls inside a UTF-8 sequence.
std::size_t WireFittingPrefix(std::string_view text, std::size_t wireBytes,
                              TIdIRCEncoding encoding);

// A connection that converts every line it reads and writes; everything else is the wrapped
// connection's.
class EncodingTransport : public Transport {
  public:
    EncodingTransport(std::shared_ptr<Transport> wire, TIdIRCEncoding encoding)
        : wire_(std::move(wire)), encoding_(encoding) {}

    void Open(const std::string& host, int port, const std::string& boundIp) override {
        wire_->Open(host, port, boundIp);
    }
    void Close() override { wire_->Close(); }
    void WriteLine(const std::string& line) override;
    WriteBacklog Backlog() const override { return wire_->Backlog(); }
    std::string ReadLine(const ReadSettings& settings) override;
    void CheckForDisconnect() override { wire_->CheckForDisconnect(); }
    bool Connected() const override { return wire_->Connected(); }
    std::string LocalAddress() override { return wire_->LocalAddress(); }
    std::string TlsProtocol() const override { return wire_->TlsProtocol(); }

  private:
    std::shared_ptr<Transport> wire_;
    TIdIRCEncoding encoding_;
};

}  // namespace irc
