// Cost of the match as the game runs it, on the shipped level templates: the trajectory preview's
// arc (drawn on every frame of a drag), one whole frame of a level with a ball in flight and a drag
// under way, and whole scripted matches played headless.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/template.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/picking/collider_picking.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/null/null_renderer.h"
#include "platform/render/render_system.h"
#include "platform/storage/file_store.h"
#include "platform/tween/tween_system.h"
#include "platform/widgets/widget_system.h"

#include "game/match/aim_solver.h"
#include "game/match/draw_trajectory.h"
#include "game/match/kick_shooters.h"
#include "game/match/launch.h"
#include "game/match/level_check.h"
#include "game/match/match_script.h"
#include "game/match/match_types.h"
#include "game/match/spawner.h"

namespace {

// Stands in for the frame's marker of a level root, which the templates carry.
struct LevelMarker : engine::Behaviour {};

// A level running headless as the program runs it: physics on Bullet, input with the pointer's
// pick, animators, tweens, widgets and a null renderer, with its log kept quiet.
class Level {
public:
    explicit Level(const std::string& name) {
        engine::Statics::ResetAll();
        engine::RegisterPhysicsTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterRenderTypes();
        engine::RegisterWidgetTypes();
        if (!engine::TypeRegistry::Find("Level")) {
            engine::TypeRegistry::Register<LevelMarker>("Level");
        }
        RegisterMatchTypes();
        engine::storage::SetDataFiles(std::make_shared<engine::storage::MemoryFileStore>());
        world = std::make_unique<engine::World>();
        world->AddSystem<engine::PhysicsWorld>(engine::physics::MakeBulletBackend());
        input = &world->AddSystem<engine::InputSystem>();
        engine::UseCameraRayPicking(*input, engine::PickTriggers::PassThrough);
        world->AddSystem<engine::AnimationSystem>();
        world->AddSystem<engine::TweenSystem>();
        world->AddSystem<engine::WidgetSystem>();
        world->AddSystem<engine::RenderSystem>(std::make_unique<engine::NullRenderer>());
        // A level that does not load or build throws, naming what is wrong with it.
        (void)match::BuildLevel(*engine::Resources::LoadTemplate("Levels/" + name).value(), nullptr)
            .value();
    }
    ~Level() { engine::storage::SetDataFiles(nullptr); }

    // Frames until the side to play has a ball to shoot.
    void UntilReady() {
        for (int i = 0; i < 60 * 20; ++i) {
            if (solver.ReadyToShoot()) {
                return;
            }
            world->RunFrame();
        }
        throw std::runtime_error("no ball became ready");
    }

    engine::LogCapture quiet;
    std::unique_ptr<engine::World> world;
    engine::InputSystem* input = nullptr;
    AimSolver solver;
};

// One arc through the level's colliders at 100 per cent of the flight (the ball's sphere is swept
// along every physics step of it). The first range is the segment count; the second picks the drag:
// 0 reaches the top right cell (the longest arc that ends on the board), 1 is a lob to the side
// that meets nothing, so that every segment casts its ray.
void BM_UpdateTrajectory(benchmark::State& state) {
    Level level("Football1");
    level.UntilReady();
    DrawTrajectoryG2* preview = DrawTrajectoryG2::Ins.get();
    const BallInPlay ball = AimSolver::FindBall();
    if (preview == nullptr || ball.body == nullptr) {
        state.SkipWithError("the level has no preview or no ball");
        return;
    }
    const ShotDrag drag = level.solver.Aim(2);
    const engine::Vec2 pixels =
        state.range(1) == 0 ? drag.release - drag.press : engine::Vec2(-2500.0f, 500.0f);
    preview->_lineSegmentCount = static_cast<int>(state.range(0));
    preview->_showPrecentage = 100;
    preview->Start();
    // The force the football shooter applies for that drag, as it hands it to the preview.
    const engine::Vec3 force =
        *LaunchForce(ShotVariant::Football, engine::Vec3(pixels, 0.0f), 3.0f);
    const engine::Vec3 start = ball.ball->transform().position();
    for (auto _ : state) {
        preview->UpdateTrajectory(force, *ball.body, start);
        benchmark::DoNotOptimize(preview->_linePoints.data());
    }
    state.counters["points"] = static_cast<double>(preview->_linePoints.size());
}
BENCHMARK(BM_UpdateTrajectory)
    ->ArgsProduct({{20, 30}, {0, 1}})
    ->ArgNames({"segments", "open"})
    ->Unit(benchmark::kMicrosecond);

// One frame of a football level with a ball in flight towards the board and the pointer dragging
// on the next ball (so that the preview draws every frame). Every 40 frames, outside the timing,
// the flying ball is sent off again from the spot.
void BM_MatchFrameFlightAndDrag(benchmark::State& state) {
    Level level("Football1");
    level.UntilReady();
    const BallInPlay ready = AimSolver::FindBall();
    const engine::Vec3 spot = ready.ball->transform().position();
    const ShotDrag drag = level.solver.Aim(4);
    level.input->Inject(engine::InputEvent::Down(drag.press));
    level.world->RunFrame();
    // The flying ball: a copy of the ready one, already launched, made once the press has taken
    // the ready one.
    engine::SceneObject& flying = level.world->Instantiate(
        *ready.ball, &ready.ball->transform().parent()->object().transform());
    DragAndShoot* shooter = flying.GetComponent<DragAndShoot>();
    engine::Rigidbody* body = flying.GetComponent<engine::Rigidbody>();
    if (shooter == nullptr || body == nullptr) {
        state.SkipWithError("the ball has no shooter or body");
        return;
    }
    shooter->isShoot = true;
    const engine::Vec2 d = drag.release - drag.press;
    const engine::Vec3 velocity = 3.0f * engine::Vec3(d.x, d.y, d.y) / body->mass() * 0.02f;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 40 == 0) {
            state.PauseTiming();
            flying.transform().SetPosition(spot + engine::Vec3(0.4f, 0, 0));
            body->SetVelocity(velocity);
            state.ResumeTiming();
        }
        const float wobble = static_cast<float>(frame % 20) * 2.0f;
        level.input->Inject(
            engine::InputEvent::Move(drag.press + engine::Vec2(wobble, 200 + wobble)));
        level.world->RunFrame();
    }
    const DrawTrajectoryG2* preview = DrawTrajectoryG2::Ins.get();
    if (preview == nullptr || preview->_linePoints.size() < 2) {
        state.SkipWithError("the preview drew nothing");
    }
}
BENCHMARK(BM_MatchFrameFlightAndDrag)->Unit(benchmark::kMicrosecond);

// A whole drawn match (nine shots, both sides) played by script through the pointer and the aim
// solver, headless. The counter is simulated seconds per second of wall time.
void BM_ScriptedMatch(benchmark::State& state, const char* name) {
    const char* kScript =
        "shoot 0\nshoot 1\nshoot 2\nshoot 4\nshoot 3\nshoot 5\nshoot 7\nshoot 6\nshoot 8\nwait "
        "120\n";
    double simulated = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level>(name);
        auto player =
            std::make_unique<MatchScriptPlayer>(MatchScript::Parse(kScript), level->solver);
        MatchScriptPlayer& play = *player;
        level->input->SetSource(std::move(player));
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        int frames = 0;
        while (!play.finished() && frames < 60 * 200) {
            level->world->RunFrame();
            ++frames;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        simulated += frames / 60.0;
        if (play.error()) {
            state.SkipWithError(play.error()->what());
        }
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    state.counters["sim_s_per_s"] = simulated / wall;
    state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_ScriptedMatch, Football1, "Football1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScriptedMatch, Soccer1, "Soccer1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScriptedMatch, Throw1, "Throw1")->Unit(benchmark::kMillisecond);

}  // namespace
