// Speed of parlom4t-kbcheck --unknown on a generated UnknownReply.log of 100,000 lines, from
// reading the file to the printed report of the 20 largest groups against the shipped base. The
// lines mix a few hundred recurring questions, written in varying ways, with noise drawn from a
// vocabulary of 3,000 words, much as real traffic repeats a few questions and strays on the rest.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "tools/unknownreport.h"

namespace {

class Lcg {
  public:
    std::uint32_t Next(std::uint32_t n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % n;
    }

  private:
    std::uint64_t state_ = 42;
};

const std::vector<std::string> kFillers = {"what", "is",  "your", "do",   "you", "the", "a",
                                           "how",  "can", "me",   "tell", "pls", "?",   "!!",
                                           "and",  "my",  "i",    "ok",   "hey", "lol"};

std::string Word(std::uint32_t n) {
    std::string word;
    do {
        word.push_back(static_cast<char>('a' + n % 26));
        n /= 26;
    } while (n > 0);
    return word + "x";  // never a stop word
}

std::string GeneratedLog(int lines) {
    Lcg random;
    std::string log;
    for (int i = 0; i < lines; ++i) {
        std::vector<std::string> words;
        if (random.Next(10) < 6) {
            // One of 300 recurring questions: two topic words, skewed towards the first ones.
            const std::uint32_t question = random.Next(random.Next(300) + 1);
            words = {Word(3000 + question * 2), Word(3001 + question * 2)};
        }
        const std::uint32_t extra = random.Next(6);
        for (std::uint32_t k = 0; k < extra; ++k)
            words.push_back(random.Next(2) == 0 ? kFillers[random.Next(kFillers.size())]
                                                : Word(random.Next(random.Next(3000) + 1)));
        for (std::size_t k = words.size(); k > 1; --k)
            std::swap(words[k - 1], words[random.Next(static_cast<std::uint32_t>(k))]);
        std::string line;
        for (const std::string& word : words)
            line += (line.empty() ? "" : " ") + word;
        log += line + "\r\n";
    }
    return log;
}

void BM_UnknownReport(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "parlo-bench-UnknownReply.log").string();
    const std::string log = GeneratedLog(static_cast<int>(state.range(0)));
    platform::WriteFileAtomically(path, log);
    tools::UnknownOptions options;
    options.file = path;
    options.knowledgeDir = PARLO_DATA_DIR;
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(tools::RunUnknownReport(options, out, err));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}
BENCHMARK(BM_UnknownReport)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
