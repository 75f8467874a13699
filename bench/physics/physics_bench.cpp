// Cost of the physics world as the game drives it: one ray cast (the preview casts one per arc
// segment every frame of a drag) and one fixed step of a busy scene, each through the public API.
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/world.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/physics.h"

namespace {

using namespace engine;

SceneObject& StaticBox(World& world, const std::string& name, Vec3 position, Vec3 size,
                       bool trigger) {
    SceneObject& box = world.CreateObject(name);
    box.transform().SetPosition(position);
    auto& collider = box.AddComponent<BoxCollider>();
    collider.SetSize(size);
    collider.SetIsTrigger(trigger);
    return box;
}

Rigidbody& Ball(World& world, Vec3 position) {
    SceneObject& ball = world.CreateObject("Ball");
    ball.SetTag("Ball");
    ball.transform().SetPosition(position);
    ball.AddComponent<SphereCollider>().SetRadius(0.11f);
    return ball.AddComponent<Rigidbody>();
}

// A level as the preview sees it, 50 colliders: ground and walls, 9 cell triggers with their 9
// umbrellas, two characters on kinematic bodies (body, head, hands and foot triggers), their
// kicking and waiting spots, the goal volume, props, and two balls. Rays run from the ball at the
// kicking spot towards the board, as the preview's segments do.
void BM_Raycast50Colliders(benchmark::State& state) {
    World world;
    PhysicsWorld& physics = world.AddSystem<PhysicsWorld>(engine::physics::MakeBulletBackend());
    StaticBox(world, "Ground", {0, -0.5f, 5}, {12, 1, 14}, false);
    StaticBox(world, "WallLeft", {-6.5f, 2, 5}, {1, 4, 14}, false);
    StaticBox(world, "WallRight", {6.5f, 2, 5}, {1, 4, 14}, false);
    StaticBox(world, "Goal", {0, 2, 9}, {4, 4, 0.5f}, true);
    for (int i = 0; i < 9; ++i) {
        const Vec3 cell(static_cast<float>(i % 3) - 1.0f, 1.0f + static_cast<float>(i / 3), 8);
        StaticBox(world, "Cell", cell, {0.6f, 0.6f, 0.05f}, true);
        StaticBox(world, "Umbrella", cell + Vec3(0, 0, 0.3f), {0.5f, 0.1f, 0.5f}, false);
    }
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.5f : 1.5f;
        SceneObject& man = world.CreateObject("Man");
        man.transform().SetPosition({x, 0, -0.5f});
        man.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& capsule = man.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.25f);
        capsule.SetHeight(1.7f);
        capsule.SetCenter({0, 0.85f, 0});
        const Vec3 parts[] = {
            {0, 1.6f, 0}, {-0.3f, 1, 0}, {0.3f, 1, 0}, {-0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}};
        for (int p = 0; p < 5; ++p) {
            SceneObject& part = world.CreateObject("Part", &man.transform());
            part.transform().SetLocalPosition(parts[p]);
            auto& box = part.AddComponent<BoxCollider>();
            box.SetSize({0.15f, 0.15f, 0.15f});
            box.SetIsTrigger(p >= 3);
        }
        StaticBox(world, "PosPlayer", {x, 0.5f, -0.3f}, {0.5f, 1, 0.5f}, true);
        StaticBox(world, "PosPlayerBack", {x, 0.5f, -2}, {0.5f, 1, 0.5f}, true);
    }
    for (int i = 0; i < 10; ++i) {
        StaticBox(world, "Prop", {static_cast<float>(i) - 4.5f, 0.25f, 11}, {0.5f, 0.5f, 0.5f},
                  false);
    }
    Ball(world, {0, 0.11f, 0}).SetIsKinematic(true);
    Ball(world, {3, 0.11f, 0});
    world.RunFrames(3);
    if (world.FindObjectsOfType<Collider>().size() != 50) {
        state.SkipWithError("the scene should hold 50 colliders");
        return;
    }

    std::vector<Vec3> directions;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-0.15f, 0.15f);
    std::uniform_real_distribution<float> up(0.1f, 0.4f);
    for (int i = 0; i < 64; ++i) {
        directions.push_back(glm::normalize(Vec3(across(random), up(random), 1)));
    }
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        hits += physics.Raycast({0, 0.11f, 0}, directions[i++ % directions.size()], 20).has_value();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast50Colliders)->Unit(benchmark::kMicrosecond);

// The fixed step of a busy level: 30 balls kicked from the front of an open field towards two
// boards of cells, 20 trigger volumes in all, at 5 to 25 m/s. They fly, cross cells, land, bounce
// and roll; every 150 steps (3 s) all of them are kicked again, so that the mix stays the same
// however long the benchmark runs.
void BM_Step30Bodies20Triggers(benchmark::State& state) {
    World world;
    PhysicsWorld& physics = world.AddSystem<PhysicsWorld>(engine::physics::MakeBulletBackend());
    StaticBox(world, "Ground", {0, -0.5f, 10}, {40, 1, 60}, false);
    for (int board = 0; board < 2; ++board) {
        for (int i = 0; i < 9; ++i) {
            StaticBox(world, "Cell",
                      {static_cast<float>(i % 3) - 1.0f + (board == 0 ? -2.5f : 2.5f),
                       1.0f + static_cast<float>(i / 3), 8},
                      {0.6f, 0.6f, 0.05f}, true);
        }
    }
    StaticBox(world, "PosPlayer", {-1, 0.5f, 0}, {0.5f, 1, 0.5f}, true);
    StaticBox(world, "TickGoal", {0, 2, 9}, {8, 4, 0.5f}, true);
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 30; ++i) {
        balls.push_back(&Ball(world, {}));
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto kickAll = [&] {
        for (std::size_t b = 0; b < balls.size(); ++b) {
            balls[b]->transform().SetPosition({static_cast<float>(b % 10) * 0.5f - 2.25f, 0.11f,
                                               static_cast<float>(b / 10) * 0.5f});
            const float speed = 5 + 20 * unit(random);
            const Vec3 aim(unit(random) - 0.5f, 0.2f + 0.4f * unit(random), 1);
            balls[b]->SetVelocity(glm::normalize(aim) * speed);
        }
    };
    kickAll();
    world.RunFrames(2);
    int step = 0;
    for (auto _ : state) {
        if (++step % 150 == 0) {
            state.PauseTiming();
            kickAll();
            state.ResumeTiming();
        }
        physics.FixedStep(Time::kFixedDeltaTime);
    }
}
BENCHMARK(BM_Step30Bodies20Triggers)->Unit(benchmark::kMicrosecond);

// A harder case than a level ever makes, for reference: 30 balls flung about an enclosed yard
// with 20 trigger volumes in their way, where they pile up against the walls and on each other.
// Every 150 steps (3 s) the balls are thrown again, so that the mix stays the same however long the
// benchmark runs.
void BM_Step30BallsPiledInAYard(benchmark::State& state) {
    World world;
    PhysicsWorld& physics = world.AddSystem<PhysicsWorld>(engine::physics::MakeBulletBackend());
    StaticBox(world, "Ground", {0, -0.5f, 0}, {10, 1, 10}, false);
    StaticBox(world, "West", {-5.5f, 2, 0}, {1, 4, 10}, false);
    StaticBox(world, "East", {5.5f, 2, 0}, {1, 4, 10}, false);
    StaticBox(world, "South", {0, 2, -5.5f}, {10, 4, 1}, false);
    StaticBox(world, "North", {0, 2, 5.5f}, {10, 4, 1}, false);
    for (int i = 0; i < 20; ++i) {
        StaticBox(
            world, "Cell",
            {static_cast<float>(i % 5) * 1.5f - 3.0f, 0.5f + static_cast<float>(i / 5) * 0.8f, 3},
            {0.6f, 0.6f, 0.05f}, true);
    }
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 30; ++i) {
        balls.push_back(&Ball(world, {}));
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto throwAll = [&] {
        for (std::size_t b = 0; b < balls.size(); ++b) {
            const float x = static_cast<float>(b % 6) * 0.8f - 2.0f;
            const float y = 0.3f + static_cast<float>(b / 6) * 0.5f;
            balls[b]->transform().SetPosition({x, y, -2});
            balls[b]->SetVelocity({unit(random) * 10 - 5, unit(random) * 10, unit(random) * 20});
        }
    };
    throwAll();
    world.RunFrames(2);
    int step = 0;
    for (auto _ : state) {
        if (++step % 150 == 0) {
            state.PauseTiming();
            throwAll();
            state.ResumeTiming();
        }
        physics.FixedStep(Time::kFixedDeltaTime);
    }
}
BENCHMARK(BM_Step30BallsPiledInAYard)->Unit(benchmark::kMicrosecond);

}  // namespace
