// noughts-soak: plays whole headless matches one after another in one process, both sides shot by
// the computer, and reloads the gameplay scene between them as the level selector does, walking
// through every level of the catalogue (and so every template). Every 1,000 matches (EVERY) it
// prints the resident memory and the heap in use; after the first report (the warm-up: caches,
// pools, the allocator's arenas) the resident memory must stay within 1 MiB of what it was then.
// Built with AddressSanitizer, the heap in use must: there the resident memory is mostly the
// sanitizer's own, its quarantine of freed blocks (256 MiB by default) and the allocation stacks it
// keeps for its reports, which grow for a long while whatever the program does.
//
//     noughts-soak [MATCHES [EVERY]]  (defaults 5000 and 1000; MATCHES at least twice EVERY, so
//                                      that there is an after; EVERY at least 10)
//
// Exit status: 0 when memory stayed flat and every match ended with no error in the log, 1 when it
// grew, a match did not end or an error was logged, 2 on a bad command line or a boot that failed.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <malloc.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOUGHTS_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NOUGHTS_SOAK_ASAN 1
#endif
#if NOUGHTS_SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/script.h"
#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/sdk/sdk.h"
#include "platform/storage/data_folder.h"

#include "game/data/level_manager.h"
#include "game/data/profile.h"
#include "game/frame/event_names.h"
#include "game/frame/event_stream.h"
#include "game/frame/scene_events.h"
#include "game/frame/scene_id.h"
#include "game/frame/scene_manager.h"
#include "game/match/opponent.h"

#include "app/noughts/setup/game_setup.h"

namespace {

namespace fs = std::filesystem;

constexpr long kAllowedGrowth = 1 << 20;
#if NOUGHTS_SOAK_ASAN
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif
// Game time a match or a level build may take before the soak calls it stuck.
constexpr int kFrameLimit = 60 * 240;

double MiB(long bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

// What the program holds on the heap, byte for byte, whatever the allocator keeps cached (glibc's
// arenas, or AddressSanitizer's quarantine of freed blocks): growth here is the program's.
long HeapBytes() {
#if NOUGHTS_SOAK_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

std::optional<long> WholeNumber(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("noughts-soak-" + std::to_string(::getpid()));
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::optional<long> matches = argc > 1 ? WholeNumber(argv[1]) : 5000;
    const std::optional<long> every = argc > 2 ? WholeNumber(argv[2]) : 1000;
    if (argc > 3 || !matches || !every || *every < 10 || *matches < 2 * *every) {
        std::cerr << "usage: noughts-soak [MATCHES [EVERY]]   (whole numbers, EVERY at least 10 "
                     "and MATCHES at least twice EVERY)\n";
        return 2;
    }
    const ScratchFolder data;
    // The game's log goes here, not to the terminal; it is emptied after every match (so that the
    // soak measures the game rather than its own record of every "O" and "X"), and an error in it
    // fails the soak.
    engine::LogCapture log;
    noughts::PrepareGame();
    engine::Random::Seed(1);
    engine::World world;
    match::ShooterProfile bot;
    bot.choice = match::CellChoice::Best;
    auto user = std::make_unique<match::ComputerShooter>(
        std::make_unique<engine::ScriptedInputSource>(engine::InputScript()), true, bot);
    noughts::AddGameSystems(
        world, std::make_unique<match::ComputerShooter>(
                   std::move(user), false, match::ProfileFor(match::OpponentSkill::Normal),
                   std::string(match::OpponentSkillName(match::OpponentSkill::Normal))));
    world.AddSystem<engine::RenderSystem>(std::make_unique<engine::NullRenderer>());
    Corvane::SceneEventReporter sceneEvents{world};
    engine::storage::SetDataFolder(data.path);
    engine::sdk::Install(noughts::GameServices(engine::storage::DataFolder(), true,
                                               engine::sdk::AdViewer::Simulated));

    bool built = false;
    bool decided = false;
    const auto id = Corvane::EventStream::Subscribe([&](const Corvane::FrameEvent& event) {
        if (event.name == Corvane::events::kLevelBuilt)
            built = true;
        else if (event.name == Corvane::events::kResult)
            decided = true;
    });
    const auto runUntil = [&](bool& flag) {
        for (int frame = 0; frame < kFrameLimit && !flag; ++frame)
            world.RunFrame();
        return flag;
    };

    Corvane::LoadSceneReported("GameManager", engine::LoadMode::Single);
    if (!runUntil(built)) {
        std::cerr << "noughts-soak: the boot built no level\n";
        return 2;
    }
    const long levels = static_cast<long>(Corvane::LevelManager::Levels().size());
    long baseline = 0;
    long heapBaseline = 0;
    long heapHighest = 0;
    long highest = 0;
    int status = 0;
    for (long match = 1; match <= *matches; ++match) {
        decided = false;
        if (!runUntil(decided)) {
            std::cerr << "noughts-soak: match " << match << " (level " << Corvane::Profile::Level()
                      << ") did not end\n";
            status = 1;
        }
        if (log.Count(engine::LogLevel::Error) > 0) {
            for (const engine::LogLine& line : log.lines()) {
                if (line.level == engine::LogLevel::Error)
                    std::cerr << "noughts-soak: match " << match << ": " << line.text << '\n';
            }
            status = 1;
        }
        log.Clear();
        // The next level, as the level selector chooses one: the catalogue wraps around.
        Corvane::Profile::SetLevel(static_cast<int>(match % levels) + 1);
        built = false;
        Corvane::SceneManager::ReloadScene(Corvane::SceneID::Gameplay);
        if (!runUntil(built)) {
            std::cerr << "noughts-soak: reload " << match << " built no level\n";
            return 1;
        }
        if (match % *every != 0)
            continue;
        const long resident = ResidentBytes();
        if (match == *every)
            baseline = resident;
        highest = std::max(highest, resident);
        const long heap = HeapBytes();
        if (match == *every)
            heapBaseline = heap;
        heapHighest = std::max(heapHighest, heap);
        std::printf(
            "%6ld matches and reloads: resident %8.2f MiB (%+.2f MiB since match %ld), "
            "heap in use %8.2f MiB (%+ld bytes)\n",
            match, MiB(resident), MiB(resident - baseline), *every, MiB(heap), heap - heapBaseline);
        std::fflush(stdout);
    }
    Corvane::EventStream::Unsubscribe(id);
    world.Quit();
    const char* watched = kUnderAsan ? "the heap in use" : "resident memory";
    const long grown = kUnderAsan ? heapHighest - heapBaseline : highest - baseline;
    if (grown > kAllowedGrowth) {
        std::printf("%s grew %.2f MiB after the warm-up (allowed: %.2f MiB)\n", watched, MiB(grown),
                    MiB(kAllowedGrowth));
        return 1;
    }
    std::printf("flat: %s at most %+.2f MiB after the warm-up over %ld levels\n", watched,
                MiB(grown), levels);
    return status;
}
