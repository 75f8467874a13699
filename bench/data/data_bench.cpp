// Costs of the player's data: one whole profile save (record to JSON, encipher, atomic replace of
// save.dat, with and without waiting for the disk), and the event bus delivering to 1,000
// subscribers.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/storage/file_store.h"

#include "game/data/event_manager.h"
#include "game/data/profile.h"

namespace {

using namespace Corvane;

// Each iteration changes the profile and runs the frame in which it saves itself.
void BM_SaveLocal(benchmark::State& state) {
    const bool sync = state.range(0) != 0;
    const auto folder =
        std::filesystem::temp_directory_path() / ("bench-data-" + std::to_string(::getpid()));
    engine::Statics::ResetAll();
    engine::storage::SetDataFiles(std::make_shared<engine::storage::DiskFileStore>(
        folder, sync ? engine::storage::Durability::Sync : engine::storage::Durability::NoSync));
    {
        engine::World world;
        Profile::UnlockSkin("Ninja");
        Profile::UnlockSkin("Girl");
        world.RunFrame();
        int coins = 0;
        for (auto _ : state) {
            Profile::SetCoinAmount(++coins);
            world.RunFrame();
        }
    }
    engine::Statics::ResetAll();
    std::filesystem::remove_all(folder);
    state.SetLabel(sync ? "with fsync" : "without fsync");
}
BENCHMARK(BM_SaveLocal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

struct Counter {
    long calls = 0;
    void OnEvent(const EventData&) { ++calls; }
};

// One frame of the bus: one event handed to each of 1,000 subscribers.
void BM_EventBus1000Subscribers(benchmark::State& state) {
    engine::Statics::ResetAll();
    {
        engine::World world;
        std::vector<std::shared_ptr<Counter>> counters;
        for (int i = 0; i < 1000; ++i) {
            counters.push_back(std::make_shared<Counter>());
            EventManager::Subscribe(EventType::CoinAmountChanged,
                                    EventManager::Callback(counters.back(), &Counter::OnEvent));
        }
        for (auto _ : state) {
            EventManager::Annouce(EventType::CoinAmountChanged);
            world.RunFrame();
        }
        benchmark::DoNotOptimize(counters.front()->calls);
    }
    engine::Statics::ResetAll();
}
BENCHMARK(BM_EventBus1000Subscribers)->Unit(benchmark::kMicrosecond);

}  // namespace
