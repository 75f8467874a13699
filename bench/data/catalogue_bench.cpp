// The first use of the level catalogue on a 10,000-line Levels.csv: the resource read from disk,
// the CSV pass and the "Level" column collected, as the gameplay scene pays it once per process.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/core/resources.h"
#include "platform/core/statics.h"

#include "game/data/level_manager.h"

namespace {

// Level in the second column, a quoted comma in the first, CR LF line ends: every path of the
// reader is taken on every line.
std::string Catalogue(int lines) {
    std::string text = "Name,Level,Note\r\n";
    for (int i = 0; i < lines; ++i) {
        text +=
            "\"Stage, " + std::to_string(i) + "\",Level" + std::to_string(i) + ",plain note\r\n";
    }
    return text;
}

void BM_LevelCatalogue10000Lines(benchmark::State& state) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("bench-levels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string text = Catalogue(10000);
    std::ofstream(folder / "Levels.csv", std::ios::binary) << text;

    std::size_t names = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Statics::ResetAll();
        engine::Resources::SetRoot(folder.string());
        state.ResumeTiming();
        names = Corvane::LevelManager::Levels().size();
        benchmark::DoNotOptimize(names);
    }
    engine::Statics::ResetAll();
    std::filesystem::remove_all(folder);
    if (names != 10000) {
        state.SkipWithError("the catalogue did not hold 10,000 names");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LevelCatalogue10000Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
