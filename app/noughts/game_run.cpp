#include "app/noughts/game_run.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/storage/data_folder.h"

#include "app/noughts/presentation.h"

namespace noughts {

namespace {

// A boot scene that has not finished loading after this many frames is reported as a failed boot
// instead of leaving the process waiting for ever.
constexpr int kBootFrameLimit = 600;

}  // namespace

int RunGame(const Options& options) {
    std::string error;
    std::unique_ptr<Presentation> presentation = Presentation::Open(options, error);
    if (!presentation) {
        std::cerr << "noughts: " << error << '\n';
        return 2;
    }
    if (!options.dataDir.empty())
        engine::storage::SetDataFolder(options.dataDir);
    engine::Random::Seed(options.seed);

    engine::World world(presentation->MakeClock());
    world.AddSystem<engine::InputSystem>(presentation->Input(nullptr));
    presentation->Attach(world);
    // The boot's own log lines are held back: when it fails, the one line below says why.
    std::optional<engine::LogCapture> bootLog(std::in_place);
    engine::AsyncOperation& boot = world.LoadSceneAsync(options.scene, engine::LoadMode::Single);
    long frame = 0;
    const auto limitReached = [&] { return options.frames && frame >= *options.frames; };
    while (!boot.isDone() && frame < kBootFrameLimit && !limitReached() && !world.quitRequested()) {
        world.RunFrame();
        ++frame;
    }
    if (boot.failed() || (!boot.isDone() && !world.quitRequested() && !limitReached())) {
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
    // The last frame is on screen: the screenshot shows what the player saw when the run ended.
    const bool shot = presentation->Finish(error);
    world.Quit();
    if (!shot) {
        std::cerr << "noughts: " << error << '\n';
        return 2;
    }
    return 0;
}

}  // namespace noughts
