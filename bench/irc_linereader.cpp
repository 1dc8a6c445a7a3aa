// Throughput of line intake: received bytes through the receive buffer into lines, fed in pieces
// of the socket's receive size as a busy server sends them (channel and private messages, names
// lists, pings, message-of-the-day lines). Reports lines and bytes per second.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "irc/linebuffer.h"

namespace {

constexpr std::size_t ReceivePiece = 32768;

std::string ServerTraffic(int lines) {
    static const char* const samples[] = {
        ":alice!~alice@host-1.example.net PRIVMSG #room :did anyone see the match yesterday?",
        ":bob!~bob@10-0-0-2.dsl.example.org PRIVMSG Parlomat :hello, how are you today?",
        ":carol!~c@cloaked/user/carol JOIN :#room",
        ":irc.example.net 353 Parlomat = #room :@alice +bob carol dave erin frank grace heidi",
        "PING :irc.example.net",
        ":irc.example.net 372 Parlomat :- Be nice to each other and enjoy your stay here.",
        ":dave!~dave@host-4.example.net QUIT :Ping timeout: 240 seconds",
        ":erin!~erin@host-5.example.net NOTICE Parlomat :\x01VERSION\x01",
    };
    std::string data;
    for (int i = 0; i < lines; ++i) {
        data += samples[i % 8];
        data += (i % 5 == 0) ? "\n" : "\r\n";
    }
    return data;
}

void BM_LineBufferTakesLines(benchmark::State& state) {
    const std::string data = ServerTraffic(static_cast<int>(state.range(0)));
    const irc::LineLimits limits;
    std::string line;
    std::int64_t lines = 0;
    for (auto _ : state) {
        irc::LineBuffer buffer;
        for (std::size_t at = 0; at < data.size(); at += ReceivePiece) {
            buffer.Append(std::string_view(data).substr(at, ReceivePiece));
            while (buffer.TakeLine(line, limits)) {
                benchmark::DoNotOptimize(line.data());
                ++lines;
            }
        }
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_LineBufferTakesLines)->Arg(1000)->Arg(100000);

// The worst case for the scan: a long line arriving in small pieces, each append rescanning.
void BM_LineBufferLongLineInSmallPieces(benchmark::State& state) {
    const std::string data = std::string(16000, 'x') + "\r\n";
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    const irc::LineLimits limits;
    std::string line;
    for (auto _ : state) {
        irc::LineBuffer buffer;
        for (std::size_t at = 0; at < data.size(); at += piece) {
            buffer.Append(std::string_view(data).substr(at, piece));
            while (buffer.TakeLine(line, limits))
                benchmark::DoNotOptimize(line.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_LineBufferLongLineInSmallPieces)->Arg(16)->Arg(1460);

}  // namespace
