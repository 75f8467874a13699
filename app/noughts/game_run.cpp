#include "app/noughts/game_run.h"

#include <iostream>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/storage/data_folder.h"

namespace noughts {

namespace {

// A boot scene that has not finished loading after this many frames is reported as a failed boot
// instead of leaving the process waiting for ever.
constexpr int kBootFrameLimit = 600;
constexpr long kWindowlessFrames = 600;

}  // namespace

int RunGame(const Options& given) {
    Options options = given;
    if (!options.headless) {
        // Until the window exists a plain start shows that the game boots, then ends.
        if (!options.frames)
            options.frames = kWindowlessFrames;
        std::cerr << "noughts: no game window yet, running the headless boot for "
                  << *options.frames << " frames\n";
    }
    if (!options.dataDir.empty())
        engine::storage::SetDataFolder(options.dataDir);
    engine::Random::Seed(options.seed);

    engine::World world;
    // The boot's own log lines are held back: when it fails, the one line below says why.
    std::optional<engine::LogCapture> bootLog(std::in_place);
    engine::AsyncOperation& boot = world.LoadSceneAsync(options.scene, engine::LoadMode::Single);
    long frame = 0;
    const auto limitReached = [&] { return options.frames && frame >= *options.frames; };
    while (!boot.isDone() && frame < kBootFrameLimit && !limitReached()) {
        world.RunFrame();
        ++frame;
    }
    if (!boot.isDone() || boot.failed()) {
        std::cerr << "noughts: cannot boot the scene '" << options.scene
                  << "': " << (boot.isDone() ? boot.error() : "it did not finish loading") << '\n';
        return 2;
    }
    const auto held = bootLog->lines();
    bootLog.reset();
    for (const engine::LogLine& line : held)
        engine::Log::Write(line.level, line.text);
    while (!limitReached() && !world.quitRequested()) {
        world.RunFrame();
        ++frame;
    }
    world.Quit();
    return 0;
}

}  // namespace noughts
