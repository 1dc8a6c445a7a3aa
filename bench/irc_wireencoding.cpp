// Cost of the wire encoding per line: received lines decided and converted (UTF-8, plain ASCII
// and Windows-1252 that falls back), sent lines converted to UTF-8, and the cut of a long answer
// counted in UTF-8 bytes. Reports bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "irc/wireencoding.h"

namespace {

const std::string kAsciiLine =
    ":bob!~bob@10-0-0-2.dsl.example.org PRIVMSG Parlomat :hello, how are you today? fine here";
const std::string kUtf8Line =
    ":j\xC3\xBCrgen!~j@host.example.de PRIVMSG Parlomat :gr\xC3\xBC\xC3\x9F"
    "e dich, wie geht's in K\xC3\xB6ln? \xE2\x82\xAC und \xF0\x9F\x98\x80";
const std::string kCp1252Line =
    ":j\xFCrgen!~j@host.example.de PRIVMSG Parlomat :gr\xFC\xDF"
    "e dich, wie geht's in K\xF6ln? \x80 und ein langer Satz ohne Ende";
const std::string kAnswer =
    "PRIVMSG ann :Gr\xFC\xDF Gott aus K\xF6ln! Sch\xF6n, dass du da bist \x84wirklich\x93.";

void BM_ReceivedLine(benchmark::State& state, const std::string& line) {
    for (auto _ : state)
        benchmark::DoNotOptimize(irc::FromWire(line, irc::enUTF8));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK_CAPTURE(BM_ReceivedLine, ascii, kAsciiLine);
BENCHMARK_CAPTURE(BM_ReceivedLine, utf8, kUtf8Line);
BENCHMARK_CAPTURE(BM_ReceivedLine, windows_1252_fallback, kCp1252Line);

void BM_SentLine(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(irc::ToWire(kAnswer, irc::enUTF8));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kAnswer.size()));
}
BENCHMARK(BM_SentLine);

void BM_CutOfALongAnswer(benchmark::State& state) {
    std::string text;
    while (text.size() < 2000)
        text += kAnswer;
    for (auto _ : state)
        benchmark::DoNotOptimize(irc::WireFittingPrefix(text, 425, irc::enUTF8));
    state.SetBytesProcessed(state.iterations() * 425);
}
BENCHMARK(BM_CutOfALongAnswer);

}  // namespace
