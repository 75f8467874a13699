// One frame of the tweens phase with many tweens running.
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

namespace {

// Sixty of these steps make one second, the length of one leg of the value tweens below.
constexpr float kFrame = 1.0f / 60.0f;

// Endless yoyo loops, so that every iteration does the same work.
void AdvanceValueTweens(benchmark::State& state) {
    engine::World world;
    engine::TweenSystem& system = world.AddSystem<engine::TweenSystem>();
    // The vector gets its full size before the tweens are made and must not grow afterwards: each
    // setter keeps a reference to its element, which a reallocation would leave dangling.
    std::vector<float> values(static_cast<std::size_t>(state.range(0)));
    for (float& value : values) {
        engine::Tween::FromTo(0.0f, 1.0f, 1.0f, [&value](float v) {
            value = v;
        }).SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) {
        // Advancing the runner directly, not through a world frame, keeps the cost of other phases
        // out of the result.
        system.runner().Advance(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(AdvanceValueTweens)->Arg(1000);

// Here the tweens move scene objects. A leg lasts 3 seconds, or 180 iterations.
void AdvanceTransformMoves(benchmark::State& state) {
    engine::World world;
    engine::TweenSystem& system = world.AddSystem<engine::TweenSystem>();
    for (int i = 0; i < state.range(0); ++i) {
        engine::SceneObject& object = world.CreateObject("walker");
        engine::Tween::Move(object.transform(), {0, 0, 10}, 3.0f)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) {
        system.runner().Advance(kFrame, kFrame);
    }
}
BENCHMARK(AdvanceTransformMoves)->Arg(1000);

}  // namespace
