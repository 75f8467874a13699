// The world's structure version, on which look-ups kept between frames (a Find, a subtree's
// components) stand: every change that can alter what a look-up sees has to move it, or a kept
// look-up goes on answering for a world that is no longer there.
#include <functional>

#include <gtest/gtest.h>

#include "platform/core/world.h"

namespace engine {
namespace {

struct EmptyBehaviour : Behaviour {};

struct Stage {
    World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child", &parent.transform());
    SceneObject& sibling = world.CreateObject("Sibling", &parent.transform());
    EmptyBehaviour& probe = child.AddComponent<EmptyBehaviour>();
};

struct Change {
    const char* name;
    std::function<void(Stage&)> apply;
};

const Change kChanges[] = {
    {"an object is made", [](Stage& s) { s.world.CreateObject("New"); }},
    {"an object is made below another",
     [](Stage& s) { s.world.CreateObject("New", &s.child.transform()); }},
    {"an object is destroyed", [](Stage& s) { s.world.Destroy(s.child); }},
    {"a component is added", [](Stage& s) { s.sibling.AddComponent<EmptyBehaviour>(); }},
    {"a component is destroyed", [](Stage& s) { s.world.Destroy(s.probe); }},
    {"an object is deactivated", [](Stage& s) { s.child.SetActive(false); }},
    {"a parent is deactivated", [](Stage& s) { s.parent.SetActive(false); }},
    {"an object is moved to the root", [](Stage& s) { s.child.transform().SetParent(nullptr); }},
    {"an object is moved below another",
     [](Stage& s) { s.sibling.transform().SetParent(&s.child.transform()); }},
    {"siblings are reordered", [](Stage& s) { s.sibling.transform().SetAsFirstSibling(); }},
    {"an object is renamed", [](Stage& s) { s.child.SetName("Renamed"); }},
    {"an object is retagged", [](Stage& s) { s.child.SetTag("Ball"); }},
    {"a tree moves to the survivors' scene", [](Stage& s) { s.world.DontDestroyOnLoad(s.parent); }},
    {"a scene is made", [](Stage& s) { s.world.CreateScene("Extra"); }},
    {"the scene is unloaded", [](Stage& s) { s.world.UnloadSceneAsync(s.world.activeScene()); }},
};

TEST(StructureVersion, MovesOnEveryChangeALookUpCanSeeAndStandsStillOnAnIdleFrame) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        Stage stage;
        stage.world.RunFrame();
        const std::uint64_t idle = stage.world.structureVersion();
        stage.world.RunFrame();
        ASSERT_EQ(stage.world.structureVersion(), idle) << "an idle frame moved it";
        change.apply(stage);
        // Destruction and unloads take effect at the end of the frame.
        stage.world.RunFrame();
        EXPECT_NE(stage.world.structureVersion(), idle);
    }
}

TEST(StructureVersion, NoTwoWorldsShareAValue) {
    std::uint64_t first = 0;
    {
        World world;
        first = world.structureVersion();
    }
    World world;
    EXPECT_NE(world.structureVersion(), first);
}

}  // namespace
}  // namespace engine
