// The queue of scene operations on its own, and the world letting go of the operations it has
// carried out while a caller's copy stays readable.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace engine {
namespace {

TEST(SceneOperationQueue, TakesOnlyRequestsOfEarlierFramesInTheirOrder) {
    SceneOperationQueue queue;
    queue.Load("A", LoadMode::Single, 3);
    queue.Unload("B", nullptr, 4);
    queue.Load("C", LoadMode::Additive, 5);

    const auto due = queue.TakeDue(5);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_TRUE(due[0].load);
    EXPECT_EQ(due[0].name, "A");
    EXPECT_FALSE(due[1].load);
    EXPECT_EQ(due[1].operation.sceneName(), "B");
    EXPECT_EQ(queue.size(), 1u) << "C was made in frame 5 and waits for frame 6";
    EXPECT_TRUE(queue.TakeDue(5).empty());
    EXPECT_EQ(queue.TakeDue(6).size(), 1u);
}

TEST(SceneOperationQueue, CompletionRunsEachCallbackOnceAndLateOnesAtOnce) {
    SceneOperationQueue queue;
    AsyncOperation operation = queue.Load("A", LoadMode::Single, 0);
    int early = 0;
    int late = 0;
    operation.OnCompleted([&](AsyncOperation& done) { early += done.isDone() ? 1 : 100; });
    std::vector<SceneOperationQueue::Request> due = queue.TakeDue(1);
    SceneOperationQueue::Complete(due[0].operation, nullptr, "no scene 'A'");
    operation.OnCompleted([&](AsyncOperation&) { ++late; });

    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
    EXPECT_TRUE(operation.isDone()) << "copies share the operation";
    EXPECT_TRUE(operation.failed());
    EXPECT_EQ(operation.error(), "no scene 'A'");
}

// For issue 15: the world kept every operation it ever made, and every scene it ever loaded, so
// each scene load grew it for good (30,000 reloads: 9 MB). It now holds an operation only until it
// is carried out, and an unloaded scene only while an operation that names it is held.
TEST(WorldSceneOperations, ReloadsLeaveNothingBehindAndAHeldOperationStaysReadable) {
    Statics::ResetAll();
    const auto root =
        std::filesystem::temp_directory_path() /
        ("scene-operations-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / "Level.json") << R"({"objects": [{"name": "Board"}]})";
    Resources::SetRoot(root.string());
    {
        World world;
        AsyncOperation first = world.LoadSceneAsync("Level");
        std::weak_ptr<Scene> second;
        for (int i = 0; i < 200; ++i) {
            AsyncOperation load = world.LoadSceneAsync("Level");
            EXPECT_EQ(world.sceneOperations().size(), i == 0 ? 2u : 1u);
            world.RunFrame();
            EXPECT_EQ(world.sceneOperations().size(), 0u);
            EXPECT_EQ(world.keptSceneCount(), 1u) << "the loaded scene alone, after " << i;
            if (i == 0)
                second = load.scene()->shared_from_this();
        }
        EXPECT_TRUE(second.expired()) << "an unloaded scene nothing names is let go";
        EXPECT_TRUE(first.isDone());
        EXPECT_FALSE(first.failed());
        ASSERT_NE(first.scene(), nullptr);
        EXPECT_EQ(first.scene()->name(), "Level");
        EXPECT_FALSE(first.scene()->isLoaded());
        EXPECT_NE(world.Find("Board"), nullptr);
    }
    Statics::ResetAll();
    std::filesystem::remove_all(root);
}

// For issue 15: Current() only asserted, so a release build went on with a null world when an
// engine front-end was used before the program made one.
TEST(WorldCurrent, WithoutAWorldIsAClearErrorInEveryBuild) {
    ASSERT_EQ(World::CurrentOrNull(), nullptr);
    try {
        World::Current();
        FAIL() << "no error without a world";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("no engine::World exists"), std::string::npos)
            << error.what();
    }
    World world;
    EXPECT_EQ(&World::Current(), &world);
}

}  // namespace
}  // namespace engine
