// The board workload: a fixed headless physics workload the size of one match, the same on every
// engine it is written for, so that their costs compare. Nine trigger cells on a board, two posts,
// four kinematic feet circling, a ball shot at the next cell every 90 frames and a ten-ray
// trajectory preview every frame, built on our scene objects, colliders, bodies and rays the way
// game code uses them.
//
//   bench_board [--frames N] [--empty]
//
// prints one line of counts and exits 1 when they are not those of a correct run. --empty runs the
// same frame loop over an empty scene: the engine's fixed cost per frame. Instructions per frame,
// stable on a noisy machine: valgrind --tool=cachegrind --cache-sim=no on 600 frames minus 0,
// divided by 600 (scripts/budget does it).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

using namespace engine;

constexpr float kGravity = 11.8f;
constexpr float kFlightTime = 1.2f;
constexpr int kFramesPerFlight = 72;  // 1.2 s at 60 frames a second
constexpr int kSpawnEvery = 90;
constexpr float kBallLife = 3.0f;
constexpr int kPreviewSegments = 10;
const Vec3 kLaunch(0.0f, 0.3f, 0.0f);

Vec3 CellCentre(int cell) {
    return {-1.2f + 1.2f * static_cast<float>(cell % 3), 1.5f + 1.2f * static_cast<float>(cell / 3),
            10.0f};
}

// The launch velocity that reaches `target` from the launch point in exactly kFlightTime.
Vec3 BallisticVelocity(Vec3 target) {
    const Vec3 d = target - kLaunch;
    return {d.x / kFlightTime, d.y / kFlightTime + kGravity * kFlightTime / 2, d.z / kFlightTime};
}

struct Counts {
    long frames = 0;
    int entries = 0;
    int onTarget = 0;
    int spawned = 0;
    int mostAlive = 0;
    long steps = 0;
    long rays = 0;
    long rayHits = 0;
    std::array<int, 9> perCell{};
};

class Ball final : public Behaviour {
public:
    int target = 0;
    float spawnedAt = 0;
};

class Cell final : public Behaviour {
public:
    int index = 0;
    Counts* counts = nullptr;

    void OnTriggerEnter(Collider& other) override {
        const Ball* ball = other.GetComponentInParent<Ball>();
        if (ball == nullptr) {
            return;
        }
        ++counts->entries;
        ++counts->perCell[static_cast<std::size_t>(index)];
        if (ball->target == index) {
            ++counts->onTarget;
        }
    }
};

// Runs the workload's steps at each frame, in their order; counts the physics steps.
class Workload final : public Behaviour {
public:
    Counts* counts = nullptr;
    std::array<Transform*, 4> feet{};
    std::array<Vec3, 4> footCentres{};

    void FixedUpdate() override { ++counts->steps; }

    void Update() override {
        const float now = Time::time();
        MoveFeet(now);
        RemoveOldBalls(now);
        if (counts->frames % kSpawnEvery == 0) {
            Spawn(now);
        }
        counts->mostAlive = std::max(counts->mostAlive, static_cast<int>(balls_.size()));
        Preview(now);
        ++counts->frames;
    }

private:
    void MoveFeet(float now) {
        for (std::size_t i = 0; i < feet.size(); ++i) {
            const float angle =
                2.0f * std::numbers::pi_v<float> * (now + 0.25f * static_cast<float>(i));
            feet[i]->SetPosition(footCentres[i] +
                                 Vec3(0.1f * std::cos(angle), 0.0f, 0.1f * std::sin(angle)));
        }
    }

    void RemoveOldBalls(float now) {
        std::erase_if(balls_, [&](Ball* ball) {
            if (now - ball->spawnedAt < kBallLife - 1e-4f) {
                return false;
            }
            Destroy(ball->object());
            return true;
        });
    }

    void Spawn(float now) {
        const int target = counts->spawned % 9;
        SceneObject& object = world().CreateObject("Ball");
        object.transform().SetPosition(kLaunch);
        object.AddComponent<SphereCollider>().SetRadius(0.11f);
        auto& body = object.AddComponent<Rigidbody>();
        body.SetMass(2.0f);
        body.SetVelocity(BallisticVelocity(CellCentre(target)));
        auto& ball = object.AddComponent<Ball>();
        ball.target = target;
        ball.spawnedAt = now;
        balls_.push_back(&ball);
        ++counts->spawned;
    }

    // A hypothetical launch at a wandering aim, its arc cut into equal time steps, one ray per
    // segment until the first hit.
    void Preview(float now) {
        const Vec3 aim(1.3f * std::sin(0.9f * now), 2.7f + 1.3f * std::sin(1.3f * now), 10.0f);
        const Vec3 v = BallisticVelocity(aim);
        std::array<Vec3, kPreviewSegments + 1> points;
        Vec3 low = kLaunch;
        Vec3 high = kLaunch;
        for (int i = 0; i <= kPreviewSegments; ++i) {
            const float s = kFlightTime * static_cast<float>(i) / kPreviewSegments;
            const Vec3 point = kLaunch + v * s + Vec3(0.0f, -0.5f * kGravity * s * s, 0.0f);
            points[static_cast<std::size_t>(i)] = point;
            low = glm::min(low, point);
            high = glm::max(high, point);
        }
        // Every segment lies in the box of the points, with room for the rays' rounding.
        const RayBurst burst(low - Vec3(0.01f), high + Vec3(0.01f));
        Vec3 previous = kLaunch;
        for (int i = 1; i <= kPreviewSegments; ++i) {
            const Vec3 next = points[static_cast<std::size_t>(i)];
            const Vec3 towards = next - previous;
            ++counts->rays;
            RaycastHit hit;
            if (Physics::Raycast(previous, towards, hit, std::sqrt(glm::dot(towards, towards)))) {
                ++counts->rayHits;
                return;
            }
            previous = next;
        }
    }

    World& world() { return World::Current(); }

    std::vector<Ball*> balls_;
};

SceneObject& Box(World& world, const char* name, Vec3 centre, Vec3 size, bool trigger) {
    SceneObject& box = world.CreateObject(name);
    box.transform().SetPosition(centre);
    auto& collider = box.AddComponent<BoxCollider>();
    collider.SetSize(size);
    collider.SetIsTrigger(trigger);
    return box;
}

void BuildScene(World& world, Workload& workload, Counts& counts) {
    Box(world, "Floor", {0.0f, -0.5f, 8.0f}, {30.0f, 1.0f, 30.0f}, false);
    for (int k = 0; k < 9; ++k) {
        auto& cell =
            Box(world, "Cell", CellCentre(k), {1.0f, 1.0f, 0.05f}, true).AddComponent<Cell>();
        cell.index = k;
        cell.counts = &counts;
    }
    for (const float x : {-2.0f, 2.0f}) {
        Box(world, "Post", {x, 2.3f, 10.0f}, {0.2f, 4.6f, 0.2f}, false);
    }
    const std::array<Vec3, 4> centres{Vec3(-0.15f, 0.05f, -0.8f), Vec3(0.15f, 0.05f, -0.8f),
                                      Vec3(2.85f, 0.05f, 1.0f), Vec3(3.15f, 0.05f, 1.0f)};
    for (std::size_t i = 0; i < centres.size(); ++i) {
        SceneObject& foot = Box(world, "Foot", centres[i], {0.1f, 0.08f, 0.24f}, false);
        foot.AddComponent<Rigidbody>().SetIsKinematic(true);
        workload.feet[i] = &foot.transform();
        workload.footCentres[i] = centres[i];
    }
}

struct Options {
    long frames = 6000;
    bool empty = false;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--empty") {
            options.empty = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            options.frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || options.frames < 0) {
                std::cerr << "bench_board: --frames takes a whole number of 0 or more, not '"
                          << argv[i] << "'\n";
                return std::nullopt;
            }
        } else if (arg.rfind("--benchmark", 0) != 0) {
            std::cerr << "bench_board: unknown argument '" << arg
                      << "' (usage: bench_board [--frames N] [--empty])\n";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    Counts counts;
    World world;
    world.AddSystem<PhysicsWorld>(physics::MakeBulletBackend()).SetGravity({0.0f, -kGravity, 0.0f});
    if (!options->empty) {
        auto& workload = world.CreateObject("Workload").AddComponent<Workload>();
        workload.counts = &counts;
        BuildScene(world, workload, counts);
    }
    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < options->frames; ++frame) {
        world.RunFrame();
    }
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);

    // A ball is due when it has had its whole flight before the run ended.
    int due = 0;
    for (long spawn = 0; spawn < counts.frames; spawn += kSpawnEvery) {
        due += spawn + kFramesPerFlight <= counts.frames ? 1 : 0;
    }
    std::cout << (options->empty ? "empty" : "board") << " frames " << options->frames
              << " entries " << counts.entries << " on_target " << counts.onTarget << " due " << due
              << " spawned " << counts.spawned << " most_alive " << counts.mostAlive << " steps "
              << counts.steps << " rays " << counts.rays << " ray_hits " << counts.rayHits
              << " wall_us " << wall.count() << " cells";
    for (const int n : counts.perCell) {
        std::cout << ' ' << n;
    }
    std::cout << '\n';

    if (!options->empty) {
        const bool right = counts.entries == due && counts.onTarget == due &&
                           counts.steps == options->frames * 5 / 6;
        if (!right) {
            std::cerr << "bench_board: the counts are not those of a correct run (every due ball "
                         "in its own cell once, five physics steps in six frames)\n";
            return 1;
        }
    }
    return 0;
}
