/*
 * Runs the real boot and gameplay scenes frame by frame and checks the path from start-up to a
 * built level: the manager moves through its states, drains the callbacks handed to
 * GameManager::Init, opens the gameplay scene and the view builds the template chosen by the
 * profile level. The checks read the recorded event stream, the call lists of the null services
 * and captured log lines. Services, catalogue files and the profile level must be set before Boot,
 * because the sequence reads them while it runs. Parameterised cases cover analytics that never
 * become available, levels beyond the catalogue and entries that cannot be built.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/log.h"

#include "game/frame/analytics_readiness.h"
#include "game/frame/startup/game_manager.h"
#include "game/services/analytics.h"
#include "game/services/config.h"

#include "tests/game/frame/startup_fixture.h"

namespace Corvane::testing_frame {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSubsetOf;
using State = GameManager::State;

// Looks the manager up again on each call, since it belongs to the current world and may have come
// from the boot scene or been made on demand. Throwing ends the test with a message where a null
// dereference would end the whole program.
GameManager& Manager() {
    auto* manager = engine::World::Current().FindObjectOfType<GameManager>(true);
    if (manager == nullptr)
        throw std::logic_error("no game manager");
    return *manager;
}

TEST_F(StartupTest, BootRunsTheSequenceOpensGameplayAndBuildsTheLevel) {
    // Boot returns its limit of 60 when the event never comes, so a smaller number proves that the
    // level was built.
    EXPECT_LT(Boot(), 60);
    // The frame-level story of the boot, in order.
    const std::vector<std::string> story{"scene_loaded:GameManager",
                                         "startup_state:InitializingAnalytics",
                                         "startup_state:InitializingConfig",
                                         "startup_state:Initialized",
                                         "scene_load_requested:OpenScene",
                                         "scene_load_started:Gameplay",
                                         "scene_loaded:Gameplay",
                                         "view_opened:Gameplay",
                                         "level_built:L1",
                                         "shield_hidden:LoadingShield",
                                         "shield_hidden:Splash"};
    std::vector<std::string> seen;
    for (const auto& event : events) {
        // Each kind of event keeps its telling value under a different key, so the key is picked
        // by name: a level_built event is read by "template" and becomes "level_built:L1". Events
        // not singled out here are read by "scene".
        const std::string key = event.name == events::kStartupState         ? "state"
                                : event.name == events::kSceneLoadRequested ? "action"
                                : event.name == events::kLevelBuilt         ? "template"
                                : event.name.text().starts_with("shield")   ? "shield"
                                                                            : "scene";
        seen.push_back(std::string(event.name.text()) + ":" + event.Text(key));
    }
    // The subset check comes first because its failure message shows which line of the story is
    // missing. The filter below then drops events outside the story, so the final comparison fails
    // on a wrong order or on a story line that occurs twice, but not on unrelated events.
    EXPECT_THAT(story, IsSubsetOf(seen));
    std::vector<std::string> ordered;
    for (const auto& line : seen) {
        if (std::find(story.begin(), story.end(), line) != story.end())
            ordered.push_back(line);
    }
    EXPECT_EQ(ordered, story);

    EXPECT_EQ(Manager().state(), State::Initialized);
    EXPECT_FALSE(Manager().enabled());
    EXPECT_TRUE(AnalyticsReadiness::ok());
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    // Attribution and, once the configuration has loaded, the ad network each give the backend
    // their identifier.
    EXPECT_THAT(backend->calls.lines(),
                IsSubsetOf({"check", "collection on", "user null-advertising-id",
                            "user null-advertiser-id"}));
    EXPECT_THAT(ads->calls.lines(), ::testing::Contains("start 7c2be05a3"));
    EXPECT_THAT(design->calls.lines(), ::testing::Contains("initialize"));
    EXPECT_THAT(social->calls.lines(), ElementsAre("initialize"));
    EXPECT_TRUE(attribution->started.has_value());
    EXPECT_TRUE(Config::Initialized());

    EXPECT_EQ(Built(), "L1");
    EXPECT_EQ(View()->Level()->transform().parent(), &View()->transform());
    EXPECT_EQ(Label(), "Level 1");
    EXPECT_EQ(View()->transform().parent(), &SceneManagerTestAccess::ScenesNode());
    // The shields' events are already in the stream; the objects themselves are checked after 31
    // more frames. The same frames would also let a second gameplay scene show up in the count
    // below.
    world.RunFrames(31);
    SceneManager& scenes = SceneManagerTestAccess::Manager();
    EXPECT_FALSE(scenes.loadingShield->object().activeSelf());
    EXPECT_FALSE(scenes.loadingScreen->transform().parent()->object().activeSelf());
    EXPECT_EQ(world.FindObjectsOfType<Gameplay>(true).size(), 1u);
}

// The callback queue -------------------------------------------------------------------------

TEST_F(StartupTest, CallbacksWaitForTheSequenceAndRunInOrderInOneFrame) {
    std::vector<std::string> ran;
    // No boot scene is loaded in this test, so this first call brings the manager into being and
    // starts the sequence; the state is InitializingAnalytics before a single frame has run.
    GameManager::Init([&] {
        ran.push_back("A@" + std::to_string(engine::Time::frameCount()));
        // Handed over from inside a running callback: runs at once, inside this one.
        GameManager::Init([&] { ran.push_back("inner"); });
        ran.push_back("A done");
    });
    GameManager::Init({});
    GameManager::Init([&] { ran.push_back("B@" + std::to_string(engine::Time::frameCount())); });
    EXPECT_EQ(Manager().state(), State::InitializingAnalytics);
    // One frame and the backend's answer are not enough to finish the sequence, so nothing may
    // have run yet.
    world.RunFrame();
    backend->JoinCheck();
    EXPECT_TRUE(ran.empty());
    // No event has this name, so RunUntil runs exactly 5 frames and joins the backend's thread
    // after each.
    RunUntil(EventName{"no such event"}, 5);
    // Takes the frame in which the state became Initialized. Without such an event the "?" stays
    // and the comparison below fails. A and B must both carry this number, which proves that the
    // queue is emptied in that very frame.
    std::string frame = "?";
    for (const auto& event : events) {
        if (event.Text("state") == "Initialized")
            frame = std::to_string(event.frame);
    }
    EXPECT_THAT(ran, ElementsAre("A@" + frame, "inner", "A done", "B@" + frame));
    // After the sequence a callback runs inside the call; an empty one does nothing.
    GameManager::Init([&] { ran.push_back("late"); });
    GameManager::Init({});
    EXPECT_EQ(ran.back(), "late");
    EXPECT_EQ(Manager().state(), State::Initialized);
    EXPECT_EQ(world.FindObjectOfType<Gameplay>(true), nullptr)
        << "a sequence started by someone else opens no gameplay scene";
}

// The sequence ends once: a queued callback that fails is reported, and the ones behind it run.
TEST_F(StartupTest, ACallbackThatThrowsDoesNotDropTheOnesQueuedBehindIt) {
    std::vector<std::string> ran;
    GameManager::Init([] { throw std::runtime_error("first build failed"); });
    GameManager::Init([&] { ran.push_back("second"); });
    // Capturing starts before the first frame, so the error raised when the queue runs is caught.
    // The count of exactly one also shows that the failed callback is not tried again.
    engine::LogCapture log;
    world.RunFrame();
    backend->JoinCheck();
    RunUntil(EventName{"no such event"}, 5);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "first build failed"), 1u);
}

// A backend that never says "available" -----------------------------------------------------

class ThrowingBackend final : public engine::sdk::AnalyticsBackend {
public:
    // Fails inside the call itself, unlike a backend that answers through the callback with a
    // status other than available.
    void CheckDependencies(std::function<void(std::string)>) override {
        throw std::runtime_error("no play services");
    }
    void SetCollectionEnabled(bool) override {}
    void LogEvent(std::string_view, const engine::sdk::Parameters&) override { ++events; }
    void SetUserId(std::string_view) override {}
    int events = 0;
};

// One way in which analytics fail to become available, with the warning it must leave in the log.
struct Unready {
    const char* name;
    std::optional<std::string> status;  // nullopt: never answers
    bool throws;
    // A lower bound only. The case that never answers must wait out the whole timeout: 5 seconds
    // at 60 frames per second is 300 frames. The others may go on at once, so they use 0.
    int atLeastFrames;  // before the sequence goes on
    const char* warning;
};

class StartupWithoutAnalytics : public StartupTest,
                                public ::testing::WithParamInterface<Unready> {};

TEST_P(StartupWithoutAnalytics, GoesOnWithAWarningAndSendsNoBackendEvents) {
    const Unready& t = GetParam();
    if (t.throws) {
        // Replaces the services installed by SetUp. The fixture's own backend stays in `backend`,
        // because RunUntil and TearDown still call JoinCheck on it.
        engine::sdk::Install(
            {std::make_shared<ThrowingBackend>(), design, attribution, social, ads});
    } else {
        backend = std::make_shared<engine::sdk::NullAnalyticsBackend>(t.status);
        engine::sdk::Install({backend, design, attribution, social, ads});
    }
    engine::LogCapture log;
    // Sent before the boot, so that one event is waiting when the sequence gives up on analytics;
    // it must still be pending at the end.
    Analytics::LogEvent("level_start", "level", "1");
    // The limit has to lie above the 300 frames of the timeout, or the case that never answers
    // would stop too early.
    const int frames = Boot(events::kLevelBuilt, 400);
    EXPECT_LT(frames, 400) << "the boot must not stay on the splash";
    EXPECT_GE(frames, t.atLeastFrames);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, t.warning)) << t.warning;
    EXPECT_FALSE(AnalyticsReadiness::ok());
    EXPECT_EQ(Built(), "L1");
    world.RunFrames(2);
    EXPECT_EQ(Analytics::PendingEvents().size(), 1u) << "kept (bounded), not sent";
    for (const auto& line : backend->calls.lines())
        EXPECT_FALSE(line.starts_with("event") || line == "collection on") << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupWithoutAnalytics,
    ::testing::Values(Unready{"ReportsAnotherStatus", "unavailable_update_required", false, 0,
                              "it reported 'unavailable_update_required'"},
                      Unready{"CheckThrows", std::nullopt, true, 0, "no play services"},
                      Unready{"NeverAnswers", std::nullopt, false, 300,
                              "no answer within 5 seconds"}),
    CaseName());

TEST_F(StartupTest, GameplayLoadedFirstStartsTheSequenceItself) {
    engine::LogCapture log;
    world.LoadSceneAsync("Gameplay", engine::LoadMode::Single);
    ASSERT_LT(RunUntil(events::kLevelBuilt, 60), 60);
    // The object's name tells a manager made on demand from the one that the boot scene holds.
    EXPECT_EQ(Manager().object().name(), "Corvane.GameManager (Singleton)");
    // Without the boot scene the manager made on demand has no shields to hide.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'loadingShield' is not set"));
    // Gives a wrongly requested second gameplay scene time to load before the views are counted.
    world.RunFrames(5);
    EXPECT_EQ(world.FindObjectsOfType<Gameplay>(true).size(), 1u)
        << "the queue held the build, so no second gameplay scene is opened";
    EXPECT_FALSE(Has(events::kSceneLoadRequested));
}

// The level build ------------------------------------------------------------------------------

struct Pick {
    int level;
    const char* built;
    const char* label;
};

class StartupLevelPick : public StartupTest, public ::testing::WithParamInterface<Pick> {};

// With three entries the template is number (level - 1) mod 3, counted from zero: level 11 gives
// 10 mod 3 = 1, the second entry, L2. The label is not wrapped and shows 11. Levels 0 and -5 both
// come out as level 1.
TEST_P(StartupLevelPick, WrapsAroundTheCatalogueAndShowsTheProfileLevel) {
    Profile::SetLevel(GetParam().level);
    ASSERT_LT(Boot(), 60);
    EXPECT_EQ(Built(), GetParam().built);
    EXPECT_EQ(Label(), GetParam().label);
    const FrameEvent* built = Find(events::kLevelBuilt);
    ASSERT_NE(built, nullptr);
    // Compared with the profile and not with the parameter, since 0 and -5 are shown as level 1.
    EXPECT_EQ(std::get<std::int64_t>(*built->Find("level")), Profile::Level());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupLevelPick,
                         ::testing::Values(Pick{1, "L1", "Level 1"}, Pick{3, "L3", "Level 3"},
                                           Pick{4, "L1", "Level 4"}, Pick{11, "L2", "Level 11"},
                                           Pick{0, "L1", "Level 1"}, Pick{-5, "L1", "Level 1"}),
                         [](const auto& test) {
                             // GoogleTest allows no minus sign in a test name, so -5 becomes
                             // "Minus5".
                             const int level = test.param.level;
                             return level < 0 ? "Minus" + std::to_string(-level)
                                              : "Level" + std::to_string(level);
                         });

struct BadLevel {
    const char* name;
    // Catalogue writes template files only for names such as L1, so "Gone" is listed without a
    // file behind it.
    std::vector<std::string> catalogue;
    int level;
    std::string templateText;  // written as Levels/Bad.json when not empty
    const char* named;         // what the error must name
};

class StartupBadLevel : public StartupTest, public ::testing::WithParamInterface<BadLevel> {};

TEST_P(StartupBadLevel, LeavesTheLevelUnbuiltWithAnErrorNamingTheEntry) {
    const BadLevel& t = GetParam();
    // SetUp has already written L1 to L3; they go first, so that only this case's templates exist.
    std::filesystem::remove_all(root_ / "Levels");
    Catalogue(t.catalogue);
    if (!t.templateText.empty())
        WriteFile("Levels/Bad.json", t.templateText);
    Profile::SetLevel(t.level);
    engine::LogCapture log;
    EXPECT_LT(Boot(events::kLevelBuildFailed), 60);
    // Forty more frames, longer than the boot test waits for its shields to be gone, so a late
    // build or a late hiding of the shields would be seen.
    world.RunFrames(40);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, t.named)) << t.named;
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "cannot build level " + std::to_string(t.level)));
    EXPECT_FALSE(Has(events::kLevelBuilt));
    EXPECT_EQ(Built(), "");
    EXPECT_EQ(Label(), "Level") << "the label is not set";
    SceneManager& scenes = SceneManagerTestAccess::Manager();
    EXPECT_TRUE(scenes.loadingShield->object().activeSelf()) << "the shields stay";
    EXPECT_TRUE(scenes.loadingScreen->transform().parent()->object().activeSelf());
    // The template without a Level marker is otherwise well formed, so this checks that no copy of
    // it is left under the view.
    EXPECT_EQ(View()->transform().Find("Bad(Clone)"), nullptr);
}

// The EmptyName case writes "Level", "L1" and a blank line, and the blank line must count as entry
// 2 instead of being skipped. Names holding a path are expected in the error exactly as written in
// the catalogue.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupBadLevel,
    ::testing::Values(
        BadLevel{"MissingTemplate", {"L1", "Gone"}, 2, "", "Levels/Gone"},
        BadLevel{"BrokenTemplate", {"Bad"}, 1, "{\"objects\": [", "Levels/Bad.json"},
        BadLevel{"NoLevelMarker", {"Bad"}, 1, LevelTemplate("Bad", false), "no Level component"},
        BadLevel{"EmptyName", {"L1", ""}, 2, "", "catalogue entry 2 ''"},
        BadLevel{"ParentFolder", {"../scenes/Gameplay"}, 1, "", "'../scenes/Gameplay'"},
        BadLevel{"Separator", {"sub/L1"}, 1, "", "'sub/L1'"},
        BadLevel{"Backslash", {"sub\\L1"}, 1, "", "'sub\\L1'"},
        BadLevel{"Absolute", {"/etc/passwd"}, 1, "", "'/etc/passwd'"},
        BadLevel{"EmptyCatalogue", {}, 1, "", "the level catalogue is empty"}),
    CaseName());

TEST_F(StartupTest, AMissingCatalogueIsAnErrorNamingIt) {
    std::filesystem::remove(root_ / "Levels.csv");
    engine::LogCapture log;
    EXPECT_LT(Boot(events::kLevelBuildFailed), 60);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Levels\""));
}

TEST_F(StartupTest, AReloadAfterALevelChangeBuildsTheNewLevel) {
    Catalogue({"L1", "L2", "L3", "L4", "L5", "L6"});
    Profile::SetLevel(5);
    ASSERT_LT(Boot(), 60);
    // The reference turns false once its object is destroyed, which is how the end of the old
    // template is seen below.
    engine::Ref<Level> old(View()->Level());
    EXPECT_EQ(Built(), "L5");
    // Without this RunUntil would find the first boot's level_built event and return 0 before the
    // reload had run.
    events.clear();
    Profile::SetLevel(6);
    SceneManager::ReloadScene(SceneID::Gameplay);
    ASSERT_LT(RunUntil(events::kLevelBuilt, 30), 30);
    EXPECT_FALSE(old) << "the old template went with its view";
    EXPECT_EQ(Built(), "L6");
    EXPECT_EQ(Label(), "Level 6");
    EXPECT_EQ(world.FindObjectsOfType<Gameplay>(true).size(), 1u);
}

TEST(GameplayState, MovesBetweenTheFourStatesAndRefusesOthers) {
    // The view's instance is static and would outlive this world, and no fixture cleans up here,
    // so statics are reset before and after.
    engine::Statics::ResetAll();
    engine::World world;
    Gameplay& view = world.CreateObject("Gameplay").AddComponent<Gameplay>();
    EXPECT_EQ(view.state(), Gameplay::State::Init);
    view.Play();
    EXPECT_EQ(view.state(), Gameplay::State::Play);
    view.Lose();
    // A second Lose must neither throw nor change the state.
    view.Lose();
    EXPECT_EQ(view.state(), Gameplay::State::Lose);
    EXPECT_EQ(Gameplay::Instance(), &view);
    EXPECT_THROW(ToString(static_cast<GameManager::State>(7)), std::out_of_range);
    engine::Statics::ResetAll();
}

}  // namespace
}  // namespace Corvane::testing_frame
