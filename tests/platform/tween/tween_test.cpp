/*
 * Checks single tweens: the value on a given frame, which callbacks run, and what a handle reports
 * before and after the end. Tests start tweens through the Tween factories, which reach the runner
 * the fixture installed, then step it by whole frames of 1/60 s, so 0.5 s is 30 frames. Later
 * tests act from inside callbacks, where stopping, restarting, throwing and starting tweens meet a
 * pass already under way.
 */
#include "platform/tween/tween.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"

#include "tests/platform/tween/tween_fixture.h"

namespace engine {
namespace {

using testing_tween::TweenTest;

TEST_F(TweenTest, ReachesItsEndValueExactlyOnItsLastFrame) {
    float value = 0.0f;
    int completions = 0;
    TweenHandle tween = Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.5f)
                            .SetEase(Ease::Linear)
                            .OnComplete([&] { ++completions; });
    Frames(15);
    EXPECT_NEAR(value, 5.0f, 1e-4f);
    // Frame 29 gives about 9.67; the exact 10 and the completion both wait for frame 30.
    Frames(14);
    EXPECT_LT(value, 10.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tween.IsPlaying());
    Frames(1);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(runner_.activeCount(), 0u);
    Frames(10);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DefaultEaseIsQuadraticOut) {
    float value = 0.0f;
    Tween::FromTo(0.0f, 1.0f, 1.0f, [&](float v) { value = v; });
    Frames(30);
    // 1 - (1 - 0.5)^2 = 0.75 at half time; a linear tween would show 0.5.
    EXPECT_NEAR(value, 0.75f, 1e-4f);
}

TEST_F(TweenTest, ReadsItsStartValueWhenItsDelayHasPassed) {
    float value = 0.0f;
    Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.5f)
        .SetEase(Ease::Linear)
        .SetDelay(0.2f)
        .OnStart(Record("start"))
        .OnComplete(Record("complete"));
    Frames(6);
    value = 4.0f;  // someone moves the value while the tween waits
    // 11 frames are 0.18 s, one short of the 12 that make up the delay, so neither OnStart nor the
    // setter has run.
    Frames(5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(value, 4.0f);
    Frames(1);  // 0.2 s
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    // The start value is read now, so it is the 4 set during the wait and not the 0 from creation.
    // Half way the tween is then at 4 + 6 * 0.5 = 7.
    EXPECT_NEAR(value, 4.0f, 1e-4f);
    Frames(15);
    EXPECT_NEAR(value, 7.0f, 1e-4f);
    Frames(15);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete"}));
}

TEST_F(TweenTest, ZeroDurationAndDelayedCallsCompleteOnTheirFrame) {
    float value = 0.0f;
    Tween::FromTo(0.0f, 10.0f, 0.0f, [&](float v) { value = v; }).OnComplete(Record("instant"));
    Tween::DelayedCall(0.5f, Record("delayed"));
    EXPECT_EQ(value, 0.0f);  // nothing happens inside the factory
    Frames(1);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(events, std::vector<std::string>{"instant"});
    Frames(28);
    EXPECT_EQ(events.size(), 1u);
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"instant", "delayed"}));
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    std::vector<std::pair<int, float>> samples;  // (frame, value) in increasing frames
    int completeFrame;                           // -1: never
    int stepCompletes;                           // counted after the last sample
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenLoops : public TweenTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, FollowTheirLoopType) {
    const LoopCase& c = GetParam();
    // Starts outside the tween's range, so a setter that never ran cannot pass for a value of 0.
    float value = -1.0f;
    int steps = 0;
    int completedAt = -1;
    int frame = 0;
    Tween::FromTo(0.0f, 10.0f, 1.0f, [&](float v) { value = v; })
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { completedAt = frame; });
    for (auto [at, expected] : c.samples) {
        while (frame < at) {
            // Raised before the step, so a completion inside it records its own frame number.
            ++frame;
            Frames(1);
        }
        EXPECT_NEAR(value, expected, 1e-3f) << "frame " << at;
    }
    EXPECT_EQ(completedAt, c.completeFrame);
    EXPECT_EQ(steps, c.stepCompletes);
}

// A loop lasts 60 frames. Yoyo is a quarter into its way back on frame 75, so 10 - 2.5 = 7.5, and
// its odd number of loops ends it at 10. Incremental begins a loop where the last one ended: frame
// 90 is 10 + 5 = 15. The endless case finishes ten loops in 600 frames without completing, and a
// count of 0 plays one loop.
INSTANTIATE_TEST_SUITE_P(
    Types, TweenLoops,
    testing::Values(
        // A restart shows the next loop's start on the frame a loop ends.
        LoopCase{"Restart", 2, LoopType::Restart, {{30, 5}, {60, 0}, {90, 5}, {120, 10}}, 120, 2},
        LoopCase{"Yoyo",
                 3,
                 LoopType::Yoyo,
                 {{30, 5}, {60, 10}, {75, 7.5f}, {120, 0}, {180, 10}},
                 180,
                 3},
        LoopCase{"Incremental", 3, LoopType::Incremental, {{60, 10}, {90, 15}, {180, 30}}, 180, 3},
        LoopCase{"EndlessRestart", -1, LoopType::Restart, {{150, 5}, {600, 0}}, -1, 10},
        LoopCase{"ZeroMeansOnce", 0, LoopType::Yoyo, {{60, 10}}, 60, 1}),
    testing_tween::CaseName());

enum class Stop { Kill, KillComplete, Complete };

struct StopCase {
    const char* name;
    Stop stop;
    // Expected right after the stop and still 60 frames later, when the tween would have ended by
    // itself.
    float valueAfter;
    bool completed;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenStops : public TweenTest, public testing::WithParamInterface<StopCase> {};

TEST_P(TweenStops, EndTheTweenWithOrWithoutCompleting) {
    const StopCase& c = GetParam();
    float value = 0.0f;
    int completions = 0;
    TweenHandle tween = Tween::FromTo(0.0f, 10.0f, 1.0f, [&](float v) { value = v; })
                            .SetEase(Ease::Linear)
                            .OnComplete([&] { ++completions; });
    Frames(30);
    switch (c.stop) {
        case Stop::Kill:
            tween.Kill();
            break;
        case Stop::KillComplete:
            tween.Kill(true);
            break;
        case Stop::Complete:
            tween.Complete();
            break;
    }
    EXPECT_NEAR(value, c.valueAfter, 1e-4f);
    EXPECT_EQ(completions, c.completed ? 1 : 0);
    EXPECT_FALSE(tween.IsActive());
    Frames(60);
    EXPECT_NEAR(value, c.valueAfter, 1e-4f);
    EXPECT_EQ(completions, c.completed ? 1 : 0);

    // The handle outlives the tween: every call is harmless.
    tween.Kill(true);
    // The callback added here must not be kept, and Restart must not revive the tween, or
    // completions would rise within the next 60 frames.
    tween.Restart().Play().SetEase(Ease::InBack).OnComplete([&] { ++completions; });
    Frames(60);
    EXPECT_EQ(completions, c.completed ? 1 : 0);
    EXPECT_FALSE(TweenHandle().IsActive());
}

// The stop comes at frame 30 of 60, so a plain kill leaves 5, while the two completing ways jump
// to 10 and run the callback once.
INSTANTIATE_TEST_SUITE_P(Ways, TweenStops,
                         testing::Values(StopCase{"Kill", Stop::Kill, 5.0f, false},
                                         StopCase{"KillComplete", Stop::KillComplete, 10.0f, true},
                                         StopCase{"Complete", Stop::Complete, 10.0f, true}),
                         testing_tween::CaseName());

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    float value = 0.0f;
    TweenHandle tween =
        Tween::FromTo(0.0f, 10.0f, 1.0f, [&](float v) { value = v; }).SetEase(Ease::Linear);
    Frames(30);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(tween.IsActive());
    Frames(60);
    EXPECT_NEAR(value, 5.0f, 1e-4f);
    tween.Play();
    Frames(30);
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, RestartReplaysFromTheStartValuesWithTheDelay) {
    float value = 2.0f;
    TweenHandle tween = Tween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
                            .SetEase(Ease::Linear)
                            .SetDelay(0.5f)
                            .OnStart(Record("start"));
    Frames(60);  // half way
    EXPECT_NEAR(value, 6.0f, 1e-4f);
    // Restart puts back the stored start value of 2 at once, instead of reading the current 6, and
    // also ends the pause.
    tween.Pause().Restart();
    EXPECT_EQ(value, 2.0f);
    EXPECT_TRUE(tween.IsPlaying());
    Frames(30);  // the delay again
    EXPECT_NEAR(value, 2.0f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(value, 6.0f, 1e-4f);
    // A restart does not run OnStart again, even though the delay is repeated.
    EXPECT_EQ(events, std::vector<std::string>{"start"});
}

TEST_F(TweenTest, KeptTweenRestartsAfterItsEnd) {
    float value = 0.0f;
    int completions = 0;
    TweenHandle tween = Tween::FromTo(0.0f, 10.0f, 0.5f, [&](float v) { value = v; })
                            .SetAutoKill(false)
                            .OnComplete([&] { ++completions; });
    // The tween ends on frame 30, but with auto-kill off it stays active, merely not playing,
    // until it is killed.
    Frames(40);
    EXPECT_EQ(value, 10.0f);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    tween.Restart();
    EXPECT_EQ(value, 0.0f);
    Frames(30);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 2);
    tween.Kill();
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, PausedAtCreationTouchesNothingUntilRestarted) {
    float angle = -1.0f;
    TweenHandle spin = Tween::FromTo(0.0f, 360.0f, 1.0f, [&](float v) { angle = v; })
                           .SetEase(Ease::Linear)
                           .SetLoops(-1)
                           .Pause();
    Frames(90);
    // Paused before its first frame, the tween has not even written its start value of 0.
    EXPECT_EQ(angle, -1.0f);
    spin.Restart();
    Frames(15);
    EXPECT_NEAR(angle, 90.0f, 1e-2f);
    Frames(60);
    EXPECT_NEAR(angle, 90.0f, 1e-2f);
    EXPECT_TRUE(spin.IsPlaying());
}

TEST_F(TweenTest, CallbacksOfOneFrameRunInCreationOrder) {
    TweenHandle second;
    Tween::DelayedCall(0.5f, [&] {
        events.push_back("first");
        second.Kill();
        // Started inside the tweens pass: it first advances on the next frame.
        Tween::DelayedCall(0.0f, Record("spawned"));
    });
    second = Tween::DelayedCall(0.5f, Record("second"));
    // Delay and duration add up to 0.5 s, so this is due on the same frame 30 as its neighbours.
    Tween::DelayedCall(0.25f, Record("third")).SetDelay(0.25f);
    Tween::DelayedCall(0.5f, Record("fourth"));
    Frames(30);
    // All four were due on this frame, but the first callback killed the second before its turn
    // came.
    EXPECT_EQ(events, (std::vector<std::string>{"first", "third", "fourth"}));
    Frames(1);
    EXPECT_EQ(events.back(), "spawned");
}

TEST_F(TweenTest, CallbacksMayStopOrReplayTheirOwnTween) {
    float value = 0.0f;
    TweenHandle stopped;
    stopped = Tween::FromTo(0.0f, 10.0f, 0.5f, [&](float v) { value = v; })
                  .OnUpdate([&] {
                      // With the quadratic ease-out, frame 9 of 30 is the first above 5: 10 * (1 -
                      // 0.7^2) = 5.1. The kill from inside the update must also keep OnComplete
                      // from running.
                      if (value > 5.0f) {
                          stopped.Kill();
                      }
                  })
                  .OnComplete(Record("stopped completed"));
    int runs = 0;
    TweenHandle replayed;
    replayed = Tween::DelayedCall(0.25f, [&] {
                   // Three runs of 0.25 s take 45 frames, leaving room for a fourth in the 60 if
                   // the last one were replayed.
                   if (++runs < 3) {
                       replayed.Restart();
                   }
               }).SetAutoKill(false);
    Frames(60);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(value, 5.0f);
    EXPECT_LT(value, 10.0f);
    EXPECT_EQ(runs, 3);
}

// A callback that throws is logged and ends its own tween only: the pass goes on with the others,
// and tweens started meanwhile still join.
TEST_F(TweenTest, ThrowingCallbackIsLoggedAndEndsOnlyItsTween) {
    LogCapture log;
    // Created before the tween that logs "after", so the throw happens ahead of it in the same
    // pass.
    TweenHandle broken = Tween::DelayedCall(0.25f, [&] {
        Tween::DelayedCall(0.0f, Record("spawned"));
        throw std::runtime_error("broken callback");
    });
    Tween::DelayedCall(0.25f, Record("after"));
    Frames(15);
    EXPECT_EQ(events, (std::vector<std::string>{"after"}));
    EXPECT_FALSE(broken.IsActive());
    EXPECT_EQ(log.Count(LogLevel::Error, "broken callback"), 1u);
    Frames(1);
    EXPECT_EQ(events.back(), "spawned");
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    float scaled = 0.0f;
    float unscaled = 0.0f;
    Tween::FromTo(0.0f, 1.0f, 0.5f, [&](float v) { scaled = v; });
    Tween::FromTo(0.0f, 1.0f, 0.5f, [&](float v) { unscaled = v; }).SetUnscaled();
    // Frames passes a scaled and an unscaled step; at scale 0 the scaled tween gets no time while
    // the other runs its full 0.5 s.
    Frames(30, 0.0f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(unscaled, 1.0f);
    // 30 frames at half speed are 0.25 s, half of the duration, and the ease-out turns that into
    // 0.75.
    Frames(30, 0.5f);
    EXPECT_NEAR(scaled, 0.75f, 1e-4f);
}

TEST_F(TweenTest, KillAllCanCompleteEveryTween) {
    float a = 0.0f;
    float b = 0.0f;
    Tween::FromTo(0.0f, 1.0f, 1.0f, [&](float v) { a = v; }).OnComplete(Record("a"));
    Tween::FromTo(0.0f, 2.0f, 1.0f, [&](float v) { b = v; }).SetDelay(3.0f);
    Frames(10);
    // The second tween is still in its 3 s delay, yet completing it takes it straight to its end
    // value.
    Tween::KillAll(true);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(events, std::vector<std::string>{"a"});
    EXPECT_EQ(runner_.activeCount(), 0u);
}

}  // namespace
}  // namespace engine
