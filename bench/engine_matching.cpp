// Speed of pattern matching and of loading a knowledge base of 100 groups of 20 patterns and 100
// answer lists of 20 answers.
#include <benchmark/benchmark.h>

#include "bench/engine_generatedbase.h"
#include "engine/knowledgebase.h"
#include "engine/matcher.h"

namespace {

// The plain matcher on one pattern and a 20-word message (the reference the prepared patterns
// are tested against).
void BM_MatchPattern(benchmark::State& state) {
    const enginebench::GeneratedBase base;
    const std::vector<std::string> messages = base.Messages(20, 64);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& message = messages[i % messages.size()];
        const std::string& pattern = base.patterns[i % base.patterns.size()];
        benchmark::DoNotOptimize(engine::MatchPattern(pattern, message));
        ++i;
    }
}
BENCHMARK(BM_MatchPattern);

// The plain matcher over all 2,000 patterns of the base for one message: what a reply would cost
// without the prepared patterns.
void BM_MatchAllPatternsPlain(benchmark::State& state) {
    const enginebench::GeneratedBase base;
    const std::vector<std::string> messages = base.Messages(static_cast<int>(state.range(0)), 64);
    std::size_t i = 0;
    for (auto _ : state) {
        int matches = 0;
        for (const std::string& pattern : base.patterns)
            matches += engine::MatchPattern(pattern, messages[i % messages.size()]);
        benchmark::DoNotOptimize(matches);
        ++i;
    }
}
BENCHMARK(BM_MatchAllPatternsPlain)->Arg(20);

// The prepared patterns: all 2,000 patterns against one message.
void BM_MatchingGroups(benchmark::State& state) {
    const enginebench::GeneratedBase base;
    engine::KnowledgeBase knowledge;
    engine::LoadKnowledgeBase(knowledge, base.folder);
    const std::vector<std::string> messages = base.Messages(static_cast<int>(state.range(0)), 64);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            knowledge.Patterns().MatchingGroups(messages[i % messages.size()]));
        ++i;
    }
}
BENCHMARK(BM_MatchingGroups)->Arg(5)->Arg(20)->Arg(100);

void BM_LoadKnowledgeBase(benchmark::State& state) {
    const enginebench::GeneratedBase base;
    engine::KnowledgeBase knowledge;
    for (auto _ : state) {
        engine::LoadKnowledgeBase(knowledge, base.folder);
        benchmark::DoNotOptimize(knowledge.Answers(100).size());
    }
}
BENCHMARK(BM_LoadKnowledgeBase)->Unit(benchmark::kMillisecond);

}  // namespace
