// Costs of the storage layer: the CSV reader on a large catalogue, record serialisation, and the
// atomic replacement of a save-sized file with and without waiting for the disk.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/storage/csv.h"
#include "platform/storage/files.h"
#include "platform/storage/record.h"

namespace {

using namespace engine::storage;

// The name field holds a comma inside quotes and rows end in CRLF, while the header ends in a bare
// newline, so the reader meets quoting and both line endings. Row 7 is Level7,"Name, 7",plain
// note: three fields, not four.
std::string Catalogue(int lines) {
    std::string text = "Level,Name,Note\n";
    for (int i = 0; i < lines; ++i) {
        text += "Level" + std::to_string(i) + ",\"Name, " + std::to_string(i) + "\",plain note\r\n";
    }
    return text;
}

void CsvCatalogue(benchmark::State& state) {
    const std::string text = Catalogue(10000);
    for (auto _ : state) {
        std::size_t fields = 0;
        // Summing the field counts uses what the callback receives, and DoNotOptimize keeps the
        // compiler from dropping that sum.
        ReadCsv(text, [&](int, const std::vector<std::string>& line) { fields += line.size(); });
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(CsvCatalogue);

struct Progress {
    int nCoins = 48210;
    int level = 57;
    int playCount = 913;
    std::string firstTime = "07/04/2026 18:05:09";
    std::vector<std::string> skins = {"Boy", "Ninja", "Girl"};
    int currentSkin = 2;
    // Pairs each JSON key with a pointer to its member; a new member needs an entry here to take
    // part in the measurement.
    static constexpr auto JsonFields() {
        return std::tuple{
            Field("nCoins", &Progress::nCoins),       Field("level", &Progress::level),
            Field("playCount", &Progress::playCount), Field("firstTime", &Progress::firstTime),
            Field("skins", &Progress::skins),         Field("currentSkin", &Progress::currentSkin)};
    }
};

void RecordWriteAndRead(benchmark::State& state) {
    const Progress record;
    for (auto _ : state) {
        const std::string text = WriteRecord(record);
        benchmark::DoNotOptimize(ReadRecord<Progress>(text));
    }
}
BENCHMARK(RecordWriteAndRead);

void AtomicWrite(benchmark::State& state) {
    // The process id in the name keeps two benchmark runs at the same time out of each other's
    // folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("bench-storage-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string text(300, 'A');  // the size of a typical save file
    // Arg(0) measures NoSync and Arg(1) measures Sync.
    const Durability durability = state.range(0) != 0 ? Durability::Sync : Durability::NoSync;
    for (auto _ : state) {
        // From the second iteration on save.dat already exists, so the time is that of replacing a
        // file.
        WriteTextFileAtomic(folder / "save.dat", text, durability);
    }
    std::filesystem::remove_all(folder);
    state.SetLabel(durability == Durability::Sync ? "with fsync" : "without fsync");
}
BENCHMARK(AtomicWrite)->Arg(0)->Arg(1);

}  // namespace
