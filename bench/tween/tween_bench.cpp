// One frame of the tweens phase with many tweens running.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/tween/tween.h"
#include "platform/tween/tween_runner.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void AdvanceValueTweens(benchmark::State& state) {
    engine::TweenRunner runner;
    engine::TweenRunner* previous = engine::TweenRunner::Install(&runner);
    std::vector<float> values(static_cast<std::size_t>(state.range(0)));
    for (float& value : values) {
        engine::Tween::FromTo(0.0f, 1.0f, 1.0f, [&value](float v) { value = v; })
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) {
        runner.Advance(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    engine::TweenRunner::Install(previous);
}
BENCHMARK(AdvanceValueTweens)->Arg(1000);

}  // namespace
