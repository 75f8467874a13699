/*
 * Covers two singleton bases that behave differently. The one in Corvane finds a placed instance
 * or creates one on first use, and after a destruction or quit it answers null with a warning
 * until the statics are reset. The global one never creates anything: Ins() gives the instance
 * registered last, or null.
 */
#include "game/frame/singleton.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace Corvane {

// A manager as the frame declares them; Get() is its own way of reaching Instance.
class SampleManager : public Singleton<SampleManager> {
public:
    static SampleManager* Get() { return Instance(); }
};

// A second type, to show that the shut-down state is kept per manager type.
class OtherManager : public Singleton<OtherManager> {
public:
    static OtherManager* Get() { return Instance(); }
};

// Reaches its own Instance while it is being created, as a manager that subscribes itself does.
class SelfReachingManager : public Singleton<SelfReachingManager> {
public:
    static SelfReachingManager* Get() { return Instance(); }
    // Runs while Instance() is still creating this object, so the nested call must return the
    // object in the making instead of creating another or blocking.
    void Awake() override { seenInAwake = Get(); }
    SelfReachingManager* seenInAwake = nullptr;
};

}  // namespace Corvane

// Declared outside Corvane, so it derives from the global Singleton, the one with Ins() and
// needDontDestroy.
class UIManager : public Singleton<UIManager> {};

namespace {

using Corvane::SampleManager;
using engine::LogCapture;
using engine::LogLevel;

// Shut-down state is static and would leak from test to test, so it is reset on both sides. The
// world is built before SetUp and destroyed after TearDown, so it exists during both resets.
class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Statics::ResetAll(); }
    void TearDown() override { engine::Statics::ResetAll(); }
    engine::World world;
};

constexpr const char* kWarning =
    "[Singleton] Instance 'Corvane.SampleManager' already destroyed. Returning null.";

TEST(FullTypeName, IsNamespaceQualifiedWithPoints) {
    EXPECT_EQ(Corvane::FullTypeName<Corvane::SampleManager>(), "Corvane.SampleManager");
    EXPECT_EQ(Corvane::FullTypeName<UIManager>(), "UIManager");
}

TEST_F(SingletonTest, FirstUseCreatesASurvivingObjectNamedAfterTheType) {
    SampleManager* first = SampleManager::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "Corvane.SampleManager (Singleton)");
    EXPECT_EQ(first->object().scene(), &world.dontDestroyOnLoadScene());
    EXPECT_EQ(SampleManager::Get(), first);
    // The second Get() added no object.
    EXPECT_EQ(world.objects().size(), 1u);
}

TEST_F(SingletonTest, AnAwakeThatReachesItsOwnInstanceGetsItselfWithoutDeadlock) {
    Corvane::SelfReachingManager* created = Corvane::SelfReachingManager::Get();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->seenInAwake, created);
    EXPECT_EQ(world.objects().size(), 1u);
}

// An instance found in a scene keeps its object's name and its scene; just a created one is named
// after the type and made to survive scene changes.
TEST_F(SingletonTest, FirstUseFindsAPlacedInstanceAndLeavesItInItsScene) {
    engine::Scene& scene = world.CreateScene("GameManager");
    world.SetActiveScene(scene);
    auto& placed = world.CreateObject("Managers");
    auto& manager = placed.AddComponent<SampleManager>();

    EXPECT_EQ(SampleManager::Get(), &manager);
    EXPECT_EQ(placed.name(), "Managers");
    EXPECT_EQ(placed.scene(), &scene);
}

TEST_F(SingletonTest, AfterAnyInstanceIsDestroyedEveryUseWarnsAndAnswersNone) {
    auto& extra = world.CreateObject("Extra").AddComponent<SampleManager>();
    auto& live = world.CreateObject("Live").AddComponent<SampleManager>();
    ASSERT_NE(SampleManager::Get(), nullptr);
    // Destroy takes effect with the next frame. Losing this one instance shuts the type down
    // although `live` still exists, and each later call warns anew, hence two warnings for two
    // calls.
    world.Destroy(extra.object());
    world.RunFrame();

    LogCapture log;
    EXPECT_EQ(SampleManager::Get(), nullptr);
    EXPECT_EQ(SampleManager::Get(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, kWarning), 2u);
    EXPECT_FALSE(live.IsDestroyed());
    // Shutting down belongs to SampleManager alone.
    EXPECT_NE(Corvane::OtherManager::Get(), nullptr);
}

TEST_F(SingletonTest, QuitEndsLookUps) {
    ASSERT_NE(SampleManager::Get(), nullptr);
    world.Quit();
    world.RunFrame();
    LogCapture log;
    EXPECT_EQ(SampleManager::Get(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, kWarning));
}

TEST_F(SingletonTest, ResetOfStaticsStartsAfresh) {
    world.Quit();
    world.RunFrame();
    engine::Statics::ResetAll();
    LogCapture log;
    EXPECT_NE(SampleManager::Get(), nullptr);
    // An empty log shows that the quit left no trace: the new instance came without the warning.
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(SingletonTest, GlobalBaseRegistersTheLatestAndForgetsOnlyItself) {
    EXPECT_EQ(UIManager::Ins(), nullptr);
    auto& first = world.CreateObject("First").AddComponent<UIManager>();
    EXPECT_EQ(UIManager::Ins(), &first);
    auto& second = world.CreateObject("Second").AddComponent<UIManager>();
    EXPECT_EQ(UIManager::Ins(), &second);

    // `first` is no longer the registered one, so its destruction must leave `second` in place.
    world.Destroy(first.object());
    world.RunFrame();
    EXPECT_EQ(UIManager::Ins(), &second);

    world.Destroy(second.object());
    world.RunFrame();
    EXPECT_EQ(UIManager::Ins(), nullptr);
}

TEST_F(SingletonTest, GlobalBaseGoesWithItsSceneUnlessAskedToSurvive) {
    engine::Scene& level = world.CreateScene("Level");
    world.SetActiveScene(level);
    auto& staying = world.CreateObject("Staying");
    staying.SetActive(false);  // so that needDontDestroy is set before Awake, as a scene file does
    auto& kept = staying.AddComponent<UIManager>();
    kept.needDontDestroy = true;
    staying.SetActive(true);
    // Activation ran Awake, which saw needDontDestroy and moved the object out of `level`.
    EXPECT_EQ(staying.scene(), &world.dontDestroyOnLoadScene());

    auto& placed = world.CreateObject("Placed").AddComponent<UIManager>();
    EXPECT_EQ(UIManager::Ins(), &placed);
    world.UnloadSceneAsync(level);
    world.RunFrames(2);
    // Placed replaced kept as the registered instance and went with its scene; registration does
    // not fall back to kept, though that one is still alive.
    EXPECT_EQ(UIManager::Ins(), nullptr);
    EXPECT_FALSE(kept.IsDestroyed());
}

}  // namespace
