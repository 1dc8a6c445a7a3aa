// Speed of choosing a reply on a base of 100 groups of 20 patterns and the shipped substitutions,
// with messages of 5, 20 and 100 words of which half match a pattern. DrawReply is the selection
// alone; ChooseReply adds the profile reads (the no-match switch, the persona facts of the
// placeholders). DrawReplyTyped is the shipped base with lines typed the way people type them,
// short forms, stretched words and typos, so that every step of reading a message counts; it
// reads them with the robot's spelling dictionaries, opened before the clock runs.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/replychoice.h"
#include "bench/engine_generatedbase.h"
#include "engine/replyselection.h"
#include "profiles/profilefile.h"
#include "spelling/hunspelldictionaries.h"

namespace {

void BM_DrawReply(benchmark::State& state) {
    const enginebench::GeneratedBase base;
    base.CopyShippedSubstitutions();
    engine::KnowledgeBase knowledge;
    engine::LoadKnowledgeBase(knowledge, base.folder);
    const std::vector<std::string> messages = base.Messages(static_cast<int>(state.range(0)), 64);
    engine::UsedFlags flags;
    platform::ClockRandom random;
    std::size_t i = 0;
    for (auto _ : state) {
        flags.Clear();  // every message a first reaction
        benchmark::DoNotOptimize(
            engine::DrawReply(messages[i % messages.size()], knowledge, flags, random));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawReply)->Arg(5)->Arg(20)->Arg(100);

// range(1): 0 = answers without placeholders (only the no-match switch is read), 1 = answers
// with two placeholders each.
void BM_ChooseReply(benchmark::State& state) {
    const enginebench::GeneratedBase base(state.range(1) != 0);
    base.Write("bot.ini",
               "[Person]\r\nName=Mia\r\nAge=20\r\n[Debug]\r\nSaveUnknownReply=FALSE\r\n");
    base.CopyShippedSubstitutions();
    engine::KnowledgeBase knowledge;
    engine::LoadKnowledgeBase(knowledge, base.folder);
    const profiles::Profile profile(base.folder + "bot.ini");
    const std::vector<std::string> messages = base.Messages(static_cast<int>(state.range(0)), 64);
    engine::UsedFlags flags;
    platform::ClockRandom random;

    std::size_t i = 0;
    for (auto _ : state) {
        flags.Clear();
        benchmark::DoNotOptimize(app::ChooseReply(messages[i % messages.size()], knowledge, flags,
                                                  profile, base.folder, random));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChooseReply)->ArgsProduct({{5, 20, 100}, {0, 1}});

void BM_DrawReplyTyped(benchmark::State& state) {
    engine::KnowledgeBase knowledge;
    knowledge.UseDictionaries(std::make_shared<spelling::HunspellShelf>());
    engine::LoadKnowledgeBase(knowledge, PARLO_DATA_DIR);
    const std::vector<std::string> messages = {
        "how old r u?",
        "wat is ur name",
        "hiii",
        "thx m8",
        "where u from??",
        "nice wether 2day",
        "lol ur sooo funny",
        "i luv rock musik",
        "wie alt biste",
        "i have a hedache",
        "did u see the news last nite",
        "nothing to see here, really, just a long line of words",
    };
    engine::UsedFlags flags;
    platform::ClockRandom random;
    for (const std::string& message : messages)
        engine::DrawReply(message, knowledge, flags, random);
    std::size_t i = 0;
    for (auto _ : state) {
        flags.Clear();
        benchmark::DoNotOptimize(
            engine::DrawReply(messages[i % messages.size()], knowledge, flags, random));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawReplyTyped);

}  // namespace
