// A world that runs levels as the game does: physics on Bullet, animators, tweens, input fed by
// the test, the match's types registered and save files kept in memory. Levels come from the
// shipped templates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/template.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/storage/file_store.h"
#include "platform/tween/tween_system.h"
#include "platform/widgets/widget_system.h"

#include "game/match/level_check.h"
#include "game/match/match_types.h"

namespace match_test {

// Registers every type that level templates name (done once; registering again replaces).
void RegisterAllTypes();

class MatchWorld {
public:
    MatchWorld();
    ~MatchWorld();

    // Builds Levels/<name> below the world's root; fails the test when it does not build.
    engine::SceneObject& Load(const std::string& name);

    // Frames until `seconds` of game time have passed (at least one frame).
    void Run(float seconds);
    void Frames(int count) { world.RunFrames(count); }

    void Key(engine::Key key, bool down);

    // The object at `path` below the level ("Board/Cell4"), or a test failure.
    engine::SceneObject& At(const std::string& path) const;

    engine::World world;
    engine::PhysicsWorld& physics;
    engine::InputSystem& input;
    engine::SceneObject* level = nullptr;
    std::shared_ptr<engine::storage::MemoryFileStore> files;
};

// Every ball alive, in creation order.
std::vector<engine::SceneObject*> Balls(const engine::World& world);

// Takes a ball out of its shooter's hands and sends it so that it crosses `target` (a world point)
// a moment later: the way tests mark cells without the shooters.
void Throw(engine::SceneObject& ball, engine::Vec3 target);

// The level catalogue: the "Level" column of resources/Levels.csv.
std::vector<std::string> Catalogue();

}  // namespace match_test
