// The game's boot, headless: from an empty process state to the first frame with the level built,
// in frames and in wall time (in process, and as the whole program); and one frame of the gameplay
// scene standing idle once it is built.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/input/script.h"
#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/sdk/sdk.h"
#include "platform/storage/data_folder.h"

#include "game/frame/event_names.h"
#include "game/frame/event_stream.h"
#include "game/frame/scene_events.h"

#include "app/noughts/setup/game_setup.h"

namespace {

namespace fs = std::filesystem;

// A data folder of this run's own, removed when the program ends.
struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("noughts-bench-" + std::to_string(::getpid()));
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& DataFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

// One headless game, as the program builds it.
struct Game {
    Game() {
        engine::Statics::ResetAll();
        noughts::PrepareGame();
        noughts::AddGameSystems(
            world, std::make_unique<engine::ScriptedInputSource>(engine::InputScript()));
        world.AddSystem<engine::RenderSystem>(std::make_unique<engine::NullRenderer>());
        engine::storage::SetDataFolder(DataFolder());
        engine::sdk::Install(noughts::GameServices(engine::storage::DataFolder(), true,
                                                   engine::sdk::AdViewer::Simulated));
        Corvane::EventStream::Subscribe([this](const Corvane::FrameEvent& event) {
            if (event.name == Corvane::events::kLevelBuilt)
                built = true;
            if (event.name == Corvane::events::kLevelBuildFailed ||
                event.name == Corvane::events::kSceneLoadFailed)
                failed = true;
        });
    }
    ~Game() { engine::Statics::ResetAll(); }

    // Frames until the level is built; -1 if the boot fails or takes over 600 frames.
    int Boot() {
        Corvane::LoadSceneReported("GameManager", engine::LoadMode::Single);
        int frames = 0;
        while (!built && !failed && frames < 600) {
            world.RunFrame();
            ++frames;
        }
        return built ? frames : -1;
    }

    // The log is kept from the benchmark's output; its errors are counted.
    engine::LogCapture log;
    engine::World world;
    Corvane::SceneEventReporter sceneEvents{world};
    bool built = false;
    bool failed = false;
};

void BootToLevelBuilt(benchmark::State& state) {
    int frames = 0;
    std::size_t errors = 0;
    for (auto _ : state) {
        Game game;
        frames = game.Boot();
        if (frames < 0) {
            state.SkipWithError("the boot failed");
            return;
        }
        errors = game.log.Count(engine::LogLevel::Error);
    }
    state.counters["frames"] = frames;
    state.counters["log_errors"] = static_cast<double>(errors);
}
BENCHMARK(BootToLevelBuilt)->Unit(benchmark::kMillisecond);

// The whole program, started as a player would, up to the frame that builds the level.
void BootProcess(benchmark::State& state) {
    int frames = 0;
    {
        Game game;
        frames = game.Boot();
    }
    if (frames < 0) {
        state.SkipWithError("the boot failed");
        return;
    }
    const std::string command = std::string("'") + NOUGHTS_PROGRAM + "' --headless --frames " +
                                std::to_string(frames) + " --data-dir '" + DataFolder().string() +
                                "' >/dev/null 2>&1";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BootProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

void IdleGameplayFrame(benchmark::State& state) {
    Game game;
    if (game.Boot() < 0) {
        state.SkipWithError("the boot failed");
        return;
    }
    game.world.RunFrames(60);  // the shields have faded and the first ball is in place
    for (auto _ : state)
        game.world.RunFrame();
}
BENCHMARK(IdleGameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
