// How a match leaves its level: the result panel's buttons and the R key ask the frame's scene
// manager for the gameplay scene again (the next level raises the profile's level first), so the
// boot scene and its managers stay while the level is built anew.
#include <limits>

#include <gtest/gtest.h>

#include "platform/sdk/null/null_sdk.h"
#include "platform/sdk/sdk.h"
#include "platform/widgets/button.h"

#include "game/data/profile.h"
#include "game/frame/event_stream.h"
#include "game/frame/scene_manager.h"
#include "game/frame/startup/game_manager.h"
#include "game/frame/startup/gameplay.h"
#include "game/match/game_controller.h"
#include "game/match/ui_manager.h"

#include "tests/support/match/match_world.h"

namespace match_test {
namespace {

// The frame's events of one kind, recorded while it lives.
class EventLog {
public:
    EventLog() {
        id_ = Corvane::EventStream::Subscribe(
            [this](const Corvane::FrameEvent& event) { events.push_back(event); });
    }
    ~EventLog() { Corvane::EventStream::Unsubscribe(id_); }

    // "name:value of key" for every event called `name`.
    std::vector<std::string> Of(Corvane::EventName name, const std::string& key) const {
        std::vector<std::string> found;
        for (const Corvane::FrameEvent& event : events) {
            if (event.name == name) {
                found.push_back(event.Text(key).empty()
                                    ? std::to_string(std::get<std::int64_t>(*event.Find(key)))
                                    : event.Text(key));
            }
        }
        return found;
    }
    std::size_t Reloads() const {
        std::size_t count = 0;
        for (const Corvane::FrameEvent& event : events) {
            count += event.name == Corvane::events::kSceneLoadRequested &&
                     event.Text("action") == "ReloadScene" && event.Text("scene") == "Gameplay";
        }
        return count;
    }

    std::vector<Corvane::FrameEvent> events;

private:
    Corvane::EventStream::Id id_ = 0;
};

TEST(LevelFlow, ButtonsAndTheRKeyAskTheSceneManagerForTheGameplayScene) {
    MatchWorld w;
    w.Load("Football2");
    w.Frames(2);
    EventLog log;
    UIManager& ui = *UIManager::Ins();
    const int level = Corvane::Profile::Level();

    ui.panelWin->SetActive(true);
    ui.NextLevel();
    EXPECT_EQ(Corvane::Profile::Level(), level + 1);
    EXPECT_EQ(log.Reloads(), 1u);
    EXPECT_FALSE(ui.panelWin->activeSelf());

    ui.panelFail->SetActive(true);
    ui.Replay();
    EXPECT_EQ(Corvane::Profile::Level(), level + 1) << "a replay keeps the level";
    EXPECT_EQ(log.Reloads(), 2u);
    EXPECT_FALSE(ui.panelFail->activeSelf());

    // R held for a while is one request; a second press is another.
    w.Key(engine::Key::R, true);
    w.Frames(10);
    EXPECT_EQ(log.Reloads(), 3u);
    w.Key(engine::Key::R, false);
    w.Frames(2);
    w.Key(engine::Key::R, true);
    w.Frames(2);
    EXPECT_EQ(log.Reloads(), 4u);
    EXPECT_EQ(Corvane::Profile::Level(), level + 1);
}

TEST(LevelFlow, TheLargestLevelIsNotRaisedPastWhatALevelNumberHolds) {
    MatchWorld w;
    w.Load("Football2");
    w.Frames(2);
    Corvane::Profile::SetLevel(std::numeric_limits<int>::max());
    UIManager::Ins()->panelWin->SetActive(true);
    UIManager::Ins()->NextLevel();
    EXPECT_EQ(Corvane::Profile::Level(), std::numeric_limits<int>::max());
}

// The real boot scene on null services, playing the shipped catalogue.
class BootedGame : public MatchWorld {
public:
    BootedGame() {
        engine::sdk::Install({backend, {}, {}, {}, {}});
        Corvane::Gameplay::SetLevelBuilder(
            [](const engine::Template& original, engine::Transform& parent) {
                return match::BuildLevel(original, &parent);
            });
        world.LoadSceneAsync("GameManager", engine::LoadMode::Single);
    }
    ~BootedGame() {
        backend->JoinCheck();
        Corvane::Gameplay::SetLevelBuilder({});
    }

    // Frames until another level has been built; the template's name, or "" after `limit`.
    std::string NextBuild(int limit = 240) {
        const std::size_t before = log.Of(Corvane::events::kLevelBuilt, "template").size();
        for (int frame = 0; frame < limit; ++frame) {
            world.RunFrame();
            backend->JoinCheck();
            const auto built = log.Of(Corvane::events::kLevelBuilt, "template");
            if (built.size() > before) {
                return built.back();
            }
        }
        return "";
    }

    EventLog log;
    std::shared_ptr<engine::sdk::NullAnalyticsBackend> backend =
        std::make_shared<engine::sdk::NullAnalyticsBackend>();
};

engine::Button& ButtonOf(engine::SceneObject& panel, const char* name) {
    return *panel.transform().Find(name)->object().GetComponent<engine::Button>();
}

TEST(LevelFlow, TheNextLevelAndTheReplayBuildTheLevelAnewUnderTheSameManagers) {
    engine::LogCapture capture;
    BootedGame game;
    ASSERT_EQ(game.NextBuild(), "Football1");
    engine::Ref<Corvane::SceneManager> manager(
        game.world.FindObjectOfType<Corvane::SceneManager>());
    engine::Ref<Corvane::GameManager> starter(game.world.FindObjectOfType<Corvane::GameManager>());
    ASSERT_TRUE(manager && starter);

    // The user wins the first level and takes the next one.
    game.Run(0.5f);
    GameController& referee = *GameController::Ins;
    for (int cell : {0, 1, 2}) {
        referee.listUmbrellas[std::size_t(cell)]->indexTic = -1;
    }
    referee.count = 3;
    game.Run(1.1f);
    engine::SceneObject& panelWin = *UIManager::Ins()->panelWin;
    ASSERT_TRUE(panelWin.activeSelf());
    ButtonOf(panelWin, "NextLevelButton").Click();
    EXPECT_EQ(game.NextBuild(), "Soccer1");
    EXPECT_EQ(Corvane::Profile::Level(), 2);
    EXPECT_FALSE(GameController::Ins) << "the first level went with its view";
    EXPECT_TRUE(GameController2::Ins);

    // R plays the same level again; so does the fail panel's button.
    game.Key(engine::Key::R, true);
    EXPECT_EQ(game.NextBuild(), "Soccer1");
    game.Key(engine::Key::R, false);
    game.Run(0.5f);
    GameController2& soccer = *GameController2::Ins;
    for (int cell : {2, 4, 6}) {
        soccer.listUmbrellas[std::size_t(cell)]->indexTic = 1;
    }
    soccer.count = 3;
    game.Run(1.1f);
    engine::SceneObject& panelFail = *UIManager::Ins()->panelFail;
    ASSERT_TRUE(panelFail.activeSelf());
    ButtonOf(panelFail, "ReplayButton").Click();
    EXPECT_EQ(game.NextBuild(), "Soccer1");
    EXPECT_EQ(Corvane::Profile::Level(), 2);

    EXPECT_TRUE(manager && starter) << "the boot scene's managers stayed";
    for (const engine::LogLine& line : capture.lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
    EXPECT_EQ(game.log.Of(Corvane::events::kLevelBuilt, "level"),
              (std::vector<std::string>{"1", "2", "2", "2"}));
}

}  // namespace
}  // namespace match_test
