#include "app/noughts/game_run.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/base/error.h"
#include "platform/bridge/bridge.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/template.h"
#include "platform/core/text.h"
#include "platform/core/world.h"
#include "platform/input/script.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/file_store.h"
#include "platform/storage/storage_error.h"

#include "game/data/profile.h"
#include "game/frame/event_stream.h"
#include "game/frame/menus/menus.h"
#include "game/frame/scene_events.h"
#include "game/frame/scene_manager.h"
#include "game/frame/startup/game_manager.h"
#include "game/frame/startup/gameplay.h"
#include "game/match/aim_solver.h"
#include "game/match/match_recording.h"
#include "game/match/match_script.h"
#include "game/match/opponent.h"

#include "app/noughts/presentation.h"
#include "app/noughts/setup/event_output.h"
#include "app/noughts/setup/game_setup.h"

namespace noughts {

namespace {

// A boot scene that has not finished loading after this many frames is reported as a failed boot
// instead of leaving the process waiting for ever.
constexpr int kBootFrameLimit = 600;

// The one line a failed run ends with; it may quote what a file or a script held.
void Report(std::string_view why) {
    std::cerr << "noughts: " << engine::OneLine(why) << '\n';
}

// Follows the boot in the event stream: it is over once the level is built (or, for a boot scene
// without the start-up sequence, once that scene is loaded); a scene or a level that fails before
// then fails the boot.
class BootWatch {
public:
    explicit BootWatch(std::string bootScene)
        : bootScene_(std::move(bootScene)),
          id_(Corvane::EventStream::Subscribe(
              [this](const Corvane::FrameEvent& event) { Watch(event); })) {}
    ~BootWatch() { Corvane::EventStream::Unsubscribe(id_); }
    BootWatch(const BootWatch&) = delete;
    BootWatch& operator=(const BootWatch&) = delete;

    bool levelBuilt() const { return levelBuilt_; }
    const std::optional<std::string>& failure() const { return failure_; }

private:
    void Watch(const Corvane::FrameEvent& event) {
        if (levelBuilt_ || failure_)
            return;
        if (event.name == Corvane::events::kLevelBuilt) {
            levelBuilt_ = true;
        } else if (event.name == Corvane::events::kLevelBuildFailed) {
            const std::string entry = event.Text("entry");
            const auto* level = event.Find("level");
            failure_ = "cannot build level " +
                       (level ? std::to_string(std::get<std::int64_t>(*level)) : "?") +
                       (entry.empty() ? "" : " (" + entry + ")") + ": " + event.Text("error");
        } else if (event.name == Corvane::events::kSceneLoadFailed) {
            const std::string scene = event.Text("scene");
            failure_ = std::string(scene == bootScene_ ? "cannot boot the scene '"
                                                       : "cannot load the scene '") +
                       scene + "': " + event.Text("error");
        }
    }

    std::string bootScene_;
    Corvane::EventStream::Id id_;
    bool levelBuilt_ = false;
    std::optional<std::string> failure_;
};

// A match script, held back until the boot has built the level (its waits count from there) and
// then played as the pointer, the keys and the buttons would. It goes on across level reloads.
class ScriptAfterBoot final : public engine::InputSource {
public:
    ScriptAfterBoot(std::unique_ptr<MatchScriptPlayer> player, const BootWatch& watch)
        : player_(std::move(player)), watch_(watch) {}

    void Poll(const engine::InputClock& now, std::vector<engine::InputEvent>& out) override {
        if (watch_.levelBuilt())
            player_->Poll(now, out);
    }

private:
    std::unique_ptr<MatchScriptPlayer> player_;
    const BootWatch& watch_;
};

// The arguments as given, less the options named in `drop` (with their values).
std::string ArgumentsWithout(const std::vector<std::string>& given,
                             std::initializer_list<std::string_view> drop) {
    std::string kept;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& argument = given[i];
        bool dropped = false;
        for (const std::string_view option : drop) {
            if (argument == option) {
                ++i;  // and its value
                dropped = true;
            } else if (argument.rfind(std::string(option) + "=", 0) == 0) {
                dropped = true;
            }
        }
        if (!dropped)
            kept += (kept.empty() ? "" : " ") + argument;
    }
    return kept;
}

// The comment lines at the head of a recording: what the session ran with and how to replay it.
std::vector<std::string> RecordingHeader(const Options& options, match::OpponentSkill skill) {
    const std::string replay = ArgumentsWithout(options.given, {"--record", "--script"});
    return {
        "seed " + std::to_string(options.seed),
        "level " + (options.level ? std::to_string(*options.level) : std::string("as saved")),
        "opponent " + std::string(match::OpponentSkillName(skill)),
        "options " + ArgumentsWithout(options.given, {"--record"}),
        "replay: noughts --script THIS_FILE" + (replay.empty() ? "" : " " + replay),
    };
}
// A clock that keeps pace with the sound: each frame waits until the audio device has taken as
// much sound as the inner clock's time (or, without a device, until as much wall time has passed),
// so that a headless run on the fixed clock is heard as it happens, in step with the device's own
// clock rather than drifting from it.
class PacedClock final : public engine::Clock {
public:
    explicit PacedClock(std::unique_ptr<engine::Clock> inner)
        : inner_(std::move(inner)), start_(std::chrono::steady_clock::now()) {}

    double BeginFrame(int targetFrameRate) override {
        const double time = inner_->BeginFrame(targetFrameRate);
        const auto wallDeadline =
            start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(time));
        if (engine::audio::CurrentBackend().deviceSeconds() < 0) {
            std::this_thread::sleep_until(wallDeadline);
            return time;
        }
        // A device that stops taking sound would hold the run for ever: a second behind the wall
        // clock, the wall clock leads.
        while (engine::audio::CurrentBackend().deviceSeconds() < time &&
               std::chrono::steady_clock::now() < wallDeadline + std::chrono::seconds(1))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return time;
    }
    double maximumDeltaTime() const override { return inner_->maximumDeltaTime(); }

private:
    std::unique_ptr<engine::Clock> inner_;
    std::chrono::steady_clock::time_point start_;
};

// The data folder, made now. One that cannot be made (a path under a file or in /proc, a folder
// the player may not write in, no home at all) costs the player their progress, not the game: the
// profile and the settings live in memory for this run (their saves then succeed there, so this
// is the only line about it), and the services keep no files. Nothing falls back to the default
// folder, whose save belongs to another run.
std::optional<std::filesystem::path> DataFolderOrMemory(const Options& options) {
    try {
        if (!options.dataDir.empty())
            engine::storage::SetDataFolder(options.dataDir);
        return engine::storage::DataFolder();
    } catch (const engine::storage::StorageError& failure) {
        engine::Log::Warning(std::string(failure.what()) +
                             "; the game goes on, but nothing is saved: progress and settings "
                             "are kept in memory for this run");
        engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
        return std::nullopt;
    }
}

constexpr const char* kNotSavedNote = "Progress is not saved: the data folder cannot be made";

}  // namespace

int RunGame(const Options& options) {
    if (!options.resources.empty())
        engine::Resources::SetRoot(options.resources);
    // Before the window opens: a player's window takes its size from the settings store.
    const std::optional<std::filesystem::path> dataFolder = DataFolderOrMemory(options);
    engine::Result<std::unique_ptr<Presentation>> opened = Presentation::Open(options);
    if (!opened) {
        Report(opened.error());
        return 2;
    }
    const std::unique_ptr<Presentation> presentation = *std::move(opened);
    engine::Random::Seed(options.seed);

    std::optional<EventPrinter> printer;
    if (options.events)
        printer.emplace(std::cout);
    BootWatch watch(options.scene);

    const match::OpponentSkill skill = options.opponent.empty()
                                           ? match::StoredOpponentSkill()
                                           : *match::OpponentSkillFromName(options.opponent);
    const bool opponentPlays = skill != match::OpponentSkill::Off;

    // The script is read whole before anything boots, so that a bad line costs nothing. While the
    // computer plays the opponent, the script's shots are the user's only.
    AimSolver aimer;
    match::UserTurnAimer userAimer;
    ShotAimer& scriptAimer = opponentPlays ? static_cast<ShotAimer&>(userAimer) : aimer;
    MatchScriptPlayer* script = nullptr;
    std::unique_ptr<engine::InputSource> scriptSource;
    if (!options.script.empty()) {
        try {
            MatchScript loaded = MatchScript::Load(options.script);
            // A recorded session and its replay give the same stream: neither tells of commands.
            const bool quiet = loaded.recorded() || !options.record.empty();
            auto player = std::make_unique<MatchScriptPlayer>(std::move(loaded), scriptAimer);
            if (!quiet) {
                player->onCommand = [](const MatchCommand& command) {
                    Corvane::EventStream::Emit(Corvane::events::kScriptCommand,
                                               {{"line", command.line}, {"command", command.text}});
                };
            }
            script = player.get();
            scriptSource = std::make_unique<ScriptAfterBoot>(std::move(player), watch);
        } catch (const engine::ScriptError& bad) {
            Report(bad.what());
            return 2;
        }
    }

    PrepareGame();
    // The desktop game's own screens: a player's window, or a scripted one that asks for them.
    const bool menus = presentation->hasWindow() &&
                       ((options.script.empty() && options.record.empty()) || options.menus);
    if (menus)
        Corvane::Menus::Enable();
    bool titleShown = false;
    const bool soundCard = presentation->hasWindow() || options.audio;
    // Before the world: every clip is decoded for the backend it plays on.
    engine::audio::InstallBackend(GameAudio(soundCard));
    // The sound card closes once the world, and every source with it, has gone.
    struct SilenceAtExit {
        ~SilenceAtExit() { engine::audio::InstallBackend(nullptr); }
    } silenceAtExit;
    std::unique_ptr<engine::Clock> clock = presentation->MakeClock();
    if (options.audio && !presentation->hasWindow())
        clock = std::make_unique<PacedClock>(std::move(clock));
    engine::World world(std::move(clock));
    if (!scriptSource)
        scriptSource = std::make_unique<engine::ScriptedInputSource>(engine::InputScript());
    std::unique_ptr<engine::InputSource> input = presentation->Input(std::move(scriptSource));
    match::MatchRecorder* recorder = nullptr;
    if (!options.record.empty()) {
        // Opened before the first frame: a recording that cannot be written stops the run now,
        // not at its end.
        try {
            auto recording = std::make_unique<match::MatchRecorder>(
                std::move(input), options.record, RecordingHeader(options, skill),
                [&watch] { return watch.levelBuilt(); });
            recorder = recording.get();
            input = std::move(recording);
        } catch (const engine::Error& failure) {
            Report(failure.what());
            return 2;
        }
    }
    if (opponentPlays && (!menus || !options.opponent.empty())) {
        input = std::make_unique<match::ComputerShooter>(
            std::move(input), false, match::ProfileFor(skill),
            std::string(match::OpponentSkillName(skill)));
    } else if (menus && options.opponent.empty()) {
        // A player's window follows the choice made in its settings popup, from the next turn.
        input = match::ComputerShooter::FollowingTheSettings(std::move(input));
    }
    AddGameSystems(world, std::move(input));
    presentation->Attach(world);
    Corvane::SceneEventReporter sceneEvents(world);
    // The boot's own log lines are held back: when it fails, the one line below says why.
    std::optional<engine::LogCapture> bootLog(std::in_place);
    const auto releaseLog = [&bootLog] {
        if (!bootLog)
            return;
        const auto held = bootLog->lines();
        bootLog.reset();
        for (const engine::LogLine& line : held)
            engine::Log::Write(line.level, line.text);
    };
    const auto fail = [&](const std::string& why) {
        bootLog.reset();
        Report(why);
        world.Quit();
        return 2;
    };

    // A headless run is a pure function of its inputs: no worker thread may decide in which
    // frame the analytics backend's answer arrives.
    engine::sdk::Install(GameServices(
        dataFolder.value_or(std::filesystem::path()), options.headless,
        options.headless ? engine::sdk::AdViewer::Simulated : engine::sdk::AdViewer::Player));
    engine::bridge::Install(GameDevice(presentation->hasWindow()));
    if (options.level)
        Corvane::Profile::SetLevel(*options.level);

    Corvane::EventStream::Emit(Corvane::events::kSceneLoadRequested,
                               {{"action", "Boot"}, {"scene", options.scene}});
    engine::AsyncOperation boot =
        Corvane::LoadSceneReported(options.scene, engine::LoadMode::Single);
    long frame = 0;
    std::optional<bool> waitsForLevel;
    // A player's window says on screen too that nothing is saved, once there is a level to see.
    bool notSavedNoted = dataFolder.has_value() || !presentation->hasWindow();
    const auto limitReached = [&] { return options.frames && frame >= *options.frames; };
    while (!limitReached() && !world.quitRequested()) {
        world.RunFrame();
        ++frame;
        if (watch.failure())
            return fail(*watch.failure());
        if (!boot.isDone()) {
            if (frame >= kBootFrameLimit)
                return fail("cannot boot the scene '" + options.scene +
                            "': it did not finish loading");
            continue;
        }
        // A boot scene without the start-up sequence or a gameplay view (which starts it) is over
        // once loaded; asked once, not per frame.
        if (bootLog && !waitsForLevel)
            waitsForLevel = world.FindObjectOfType<Corvane::GameManager>(true) != nullptr ||
                            world.FindObjectOfType<Corvane::Gameplay>(true) != nullptr;
        if (bootLog && (watch.levelBuilt() || !*waitsForLevel)) {
            // A headless boot that logged an error did not do all it had to (a boot scene
            // without the frame's managers fails this way): for a test or a bot that is a failed
            // boot, not a run. A player's window goes on with the error in the log, as the game
            // goes on after the errors it reports itself (an analytics backend that failed).
            for (const engine::LogLine& line : bootLog->lines()) {
                if (options.headless && line.level == engine::LogLevel::Error)
                    return fail("cannot boot the scene '" + options.scene + "': " + line.text);
            }
            releaseLog();
        }
        if (!notSavedNoted && watch.levelBuilt()) {
            engine::bridge::CurrentDevice().ShowToast(kNotSavedNote,
                                                      engine::bridge::ToastLength::Long);
            notSavedNoted = true;
        }
        if (menus && !titleShown && watch.levelBuilt()) {
            // The pause button stays over the game from level to level.
            if (const engine::Result<const engine::Template*> button =
                    engine::Resources::LoadTemplate("menus/PauseButton")) {
                world.DontDestroyOnLoad(world.Instantiate(**button));
            }
            Corvane::SceneManager::OpenPopup(Corvane::SceneID::Title);
            titleShown = true;
        }
        if (script != nullptr && script->error())
            return fail(script->error()->what());
        if (script != nullptr && script->finished())
            break;
    }
    releaseLog();
    if (recorder != nullptr) {
        try {
            recorder->Finish();
        } catch (const engine::Error& failure) {
            return fail(failure.what());
        }
    }
    // The last frame is on screen: the screenshot shows what the player saw when the run ended.
    const engine::Result<> shot = presentation->Finish();
    world.Quit();
    if (!shot) {
        Report(shot.error());
        return 2;
    }
    return 0;
}

}  // namespace noughts
