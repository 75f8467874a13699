// How well the computer opponent plays at each skill: whole headless matches of every shipped
// level, the opponent's turns shot by the computer at that skill and the user's by a bot that
// always shoots the best cell with the aim solver's exact drag. Each skill reports the share of
// the opponent's shots that marked the cell it aimed at, and the opponent's wins, draws and losses.
//
//     NOUGHTS_OPPONENT_MATCHES=N build/release/bench/bench_opponent   (N matches a level, default
//     6)
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/input/script.h"
#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/sdk/sdk.h"
#include "platform/storage/data_folder.h"

#include "game/data/profile.h"
#include "game/frame/event_names.h"
#include "game/frame/event_stream.h"
#include "game/frame/scene_events.h"
#include "game/match/opponent.h"

#include "app/noughts/setup/game_setup.h"

namespace {

namespace fs = std::filesystem;

// Game time a match may take before it counts as unfinished (a ball that no drag reaches).
constexpr int kMatchFrameLimit = 60 * 240;

struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("noughts-opponent-" + std::to_string(::getpid()));
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

struct Tally {
    int matches = 0;
    int shots = 0;  // the opponent's
    int hits = 0;   // of those, the ones that marked the cell they aimed at
    int wins = 0;   // the opponent's wins: the user's losses
    int draws = 0;
    int losses = 0;
    int unfinished = 0;
};

// One headless match, booted as the program boots it, with both sides shot by the computer.
void PlayMatch(int level, match::OpponentSkill skill, std::uint64_t seed, const fs::path& data,
               Tally& tally) {
    engine::Statics::ResetAll();
    engine::LogCapture quiet;
    noughts::PrepareGame();
    engine::Random::Seed(seed);
    engine::World world;
    match::ShooterProfile bot;  // the best cell, exactly aimed, at once
    bot.choice = match::CellChoice::Best;
    auto user = std::make_unique<match::ComputerShooter>(
        std::make_unique<engine::ScriptedInputSource>(engine::InputScript()), true, bot);
    noughts::AddGameSystems(world, std::make_unique<match::ComputerShooter>(
                                       std::move(user), false, match::ProfileFor(skill),
                                       std::string(match::OpponentSkillName(skill))));
    world.AddSystem<engine::RenderSystem>(std::make_unique<engine::NullRenderer>());
    Corvane::SceneEventReporter sceneEvents{world};
    engine::storage::SetDataFolder(data);
    engine::sdk::Install(noughts::GameServices(engine::storage::DataFolder(), true,
                                               engine::sdk::AdViewer::Simulated));
    Corvane::Profile::SetLevel(level);

    std::optional<int> aimedAt;
    std::optional<std::string> result;
    const auto id = Corvane::EventStream::Subscribe([&](const Corvane::FrameEvent& event) {
        if (event.name == Corvane::events::kOpponentMove) {
            aimedAt = static_cast<int>(std::get<std::int64_t>(*event.Find("cell")));
            ++tally.shots;
        } else if (event.name == Corvane::events::kCellMarked && event.Text("sign") == "X" &&
                   aimedAt) {
            tally.hits += std::get<std::int64_t>(*event.Find("cell")) == *aimedAt ? 1 : 0;
            aimedAt.reset();
        } else if (event.name == Corvane::events::kBallCreated) {
            aimedAt.reset();
        } else if (event.name == Corvane::events::kResult && !result) {
            result = event.Text("result");
        }
    });
    Corvane::LoadSceneReported("GameManager", engine::LoadMode::Single);
    for (int frame = 0; frame < kMatchFrameLimit && !result; ++frame) {
        world.RunFrame();
    }
    Corvane::EventStream::Unsubscribe(id);
    ++tally.matches;
    if (!result) {
        ++tally.unfinished;
    } else if (*result == "loss") {
        ++tally.wins;
    } else if (*result == "win") {
        ++tally.losses;
    } else {
        ++tally.draws;
    }
    world.Quit();
}

int MatchesPerLevel() {
    const char* given = std::getenv("NOUGHTS_OPPONENT_MATCHES");
    const int matches = given ? std::atoi(given) : 6;
    return matches > 0 ? matches : 6;
}

void OpponentAgainstBestPlayer(benchmark::State& state) {
    const auto skill = static_cast<match::OpponentSkill>(state.range(0));
    state.SetLabel(std::string(match::OpponentSkillName(skill)));
    static const ScratchFolder data;
    Tally tally;
    const int levels = 9;
    for (auto _ : state) {
        tally = {};
        std::uint64_t seed = 1;
        for (int level = 1; level <= levels; ++level) {
            for (int i = 0; i < MatchesPerLevel(); ++i) {
                PlayMatch(level, skill, seed++, data.path, tally);
            }
        }
    }
    const auto share = [&](int count) {
        return tally.matches ? static_cast<double>(count) / tally.matches : 0.0;
    };
    state.counters["matches"] = tally.matches;
    state.counters["hit_rate"] = tally.shots ? static_cast<double>(tally.hits) / tally.shots : 0.0;
    state.counters["win"] = share(tally.wins);
    state.counters["draw"] = share(tally.draws);
    state.counters["loss"] = share(tally.losses);
    state.counters["unfinished"] = tally.unfinished;
    engine::Statics::ResetAll();
}
BENCHMARK(OpponentAgainstBestPlayer)
    ->Arg(static_cast<int>(match::OpponentSkill::Easy))
    ->Arg(static_cast<int>(match::OpponentSkill::Normal))
    ->Arg(static_cast<int>(match::OpponentSkill::Hard))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
