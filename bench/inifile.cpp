// What it costs that every profile read and write goes to the file: one read of a setting and
// one saved setting, in a profile holding all 19 keys.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "profiles/profilefile.h"

namespace {

struct FullProfile {
    FullProfile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parlo-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
        path = folder + "bot.ini";
        profiles::Profile profile(path);
        for (const auto& row : profiles::kSettingKeys) {
            profile.Write(row.setting, row.defaultValue);
        }
    }
    ~FullProfile() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::string path;
};

void ReadOneSetting(benchmark::State& state) {
    FullProfile file;
    const profiles::Profile profile(file.path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.Read(profiles::Setting::PasteQuerys));
    }
}
BENCHMARK(ReadOneSetting);

void SaveOneSetting(benchmark::State& state) {
    FullProfile file;
    profiles::Profile profile(file.path);
    for (auto _ : state) {
        profile.Write(profiles::Setting::CharTime, "300");
    }
}
BENCHMARK(SaveOneSetting);

}  // namespace
