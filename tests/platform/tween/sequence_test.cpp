/*
 * Checks how a sequence lays out tweens, intervals, callbacks and nested sequences on one
 * timeline, and how it then drives them. Tests step the fixture's runner through FramesNumbered,
 * whose frame counter Stamp writes into the event log, so an entry such as callback@45 shows order
 * and time together. MoveX animates the shared x, so a later move depends on where the earlier one
 * left it. The tests after the first cover loops, control through the sequence, refused tweens and
 * restarts.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/tween/tween.h"

#include "tests/platform/tween/tween_fixture.h"

namespace engine {
namespace {

using testing_tween::TweenTest;

class SequenceTest : public TweenTest {
protected:
    TweenHandle MoveX(float to, float duration) {
        return Tween::To([this] { return x; }, [this](float v) { x = v; }, to, duration)
            .SetEase(Ease::Linear);
    }
    // Steps one frame at a time, naming each callback with the frame it ran on.
    void FramesNumbered(int count) {
        for (int i = 0; i < count; ++i) {
            // Counts before stepping, so a callback that runs in the first step is stamped 1, and
            // 0.5 s falls on frame 30.
            ++frame;
            Frames(1);
        }
    }
    std::function<void()> Stamp(std::string name) {
        // The frame is read when the callback runs, not when Stamp is called; only the name is
        // fixed here.
        return [this, name] { events.push_back(name + "@" + std::to_string(frame)); };
    }

    float x = 0.0f;
    float y = 0.0f;
    int frame = 0;
};

TEST_F(SequenceTest, PlacesItemsByAppendJoinInsertAndIntervals) {
    Sequence inner = Tween::NewSequence();
    inner.AppendInterval(0.25f).AppendCallback(Stamp("inner"));
    Sequence seq = Tween::NewSequence();
    // The moves fill 0 to 0.5 s and 0.75 to 1.25 s, with the interval between them. Join starts
    // with the first move at 0, and the inserts sit at their own times without moving the append
    // point: the callback is at 0.75 s, frame 45, and inner's at 0.25 + 0.25 = 0.5 s, frame 30.
    seq.Append(MoveX(10.0f, 0.5f).OnComplete(Stamp("firstMove")))
        .Join(Tween::FromTo(0.0f, 1.0f, 0.25f, [this](float v) { y = v; }).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .AppendCallback(Stamp("callback"))
        .Append(MoveX(20.0f, 0.5f))  // reads x = 10 when it starts at 0.75 s
        .Insert(0.25f, inner)
        .InsertCallback(0.0f, Stamp("atStart"))
        .OnComplete(Stamp("sequence"));
    EXPECT_FLOAT_EQ(seq.duration(), 1.25f);

    FramesNumbered(15);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_EQ(y, 1.0f);
    FramesNumbered(15);
    EXPECT_EQ(x, 10.0f);
    FramesNumbered(15);
    EXPECT_NEAR(x, 10.0f, 1e-4f);
    FramesNumbered(15);
    EXPECT_NEAR(x, 15.0f, 1e-4f);
    FramesNumbered(15);
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"atStart@1", "firstMove@30", "inner@30",
                                                "callback@45", "sequence@75"}));
    EXPECT_FALSE(seq.IsActive());
}

struct SequenceLoopCase {
    const char* name;
    LoopType type;
    std::vector<std::pair<int, float>> samples;
    std::vector<std::string> events;
};

void PrintTo(const SequenceLoopCase& c, std::ostream* os) {
    *os << c.name;
}

class SequenceLoops : public SequenceTest, public testing::WithParamInterface<SequenceLoopCase> {};

TEST_P(SequenceLoops, ReplayTheirMembers) {
    const SequenceLoopCase& c = GetParam();
    Tween::NewSequence()
        .Append(MoveX(10.0f, 0.5f))
        .AppendCallback(Stamp("middle"))
        .Append(MoveX(20.0f, 0.5f))
        .SetLoops(2, c.type)
        .OnComplete(Stamp("done"));
    for (auto [at, expected] : c.samples) {
        // Samples must come in rising frames, as only the difference from the current frame is
        // stepped.
        FramesNumbered(at - frame);
        EXPECT_NEAR(x, expected, 1e-3f) << "frame " << at;
    }
    EXPECT_EQ(events, c.events);
}

// One pass lasts 1 s, or 60 frames. On frame 105 the second pass is 0.75 s in: Restart is half way
// through its second move at 15, while Yoyo has 0.25 s left to run backwards and shows 5.
INSTANTIATE_TEST_SUITE_P(
    Types, SequenceLoops,
    testing::Values(SequenceLoopCase{"Restart",
                                     LoopType::Restart,
                                     {{45, 15}, {60, 0}, {75, 5}, {105, 15}, {120, 20}},
                                     {"middle@30", "middle@90", "done@120"}},
                    // Backwards, the second member plays back to the 10 it started from.
                    SequenceLoopCase{"Yoyo",
                                     LoopType::Yoyo,
                                     {{45, 15}, {60, 20}, {75, 15}, {105, 5}, {120, 0}},
                                     {"middle@30", "middle@90", "done@120"}}),
    testing_tween::CaseName());

TEST_F(SequenceTest, MembersFollowTheSequenceNotTheirHandles) {
    TweenHandle member = MoveX(10.0f, 1.0f).OnComplete(Stamp("member"));
    Sequence seq = Tween::NewSequence().Append(member).OnComplete(Stamp("sequence"));
    {
        LogCapture log;
        member.Pause();  // refused: the sequence drives it
        member.Kill();
        EXPECT_EQ(log.Count(LogLevel::Warning, "refused for a tween inside a sequence"), 2u);
    }
    FramesNumbered(30);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_TRUE(member.IsActive());

    seq.Pause();
    FramesNumbered(30);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_FALSE(member.IsPlaying());

    seq.Kill();
    // Killing the sequence ends its member too and completes neither, so x stays at 5 and no event
    // is logged.
    EXPECT_FALSE(member.IsActive());
    FramesNumbered(60);
    EXPECT_NEAR(x, 5.0f, 1e-4f);
    EXPECT_TRUE(events.empty());
}

TEST_F(SequenceTest, RefusesTweensThatCannotJoinIt) {
    TweenHandle running = MoveX(10.0f, 1.0f);
    Frames(1);
    TweenHandle ended = Tween::DelayedCall(0.0f, [] {});
    Frames(1);
    LogCapture log;
    Sequence seq = Tween::NewSequence().Append(running).Append(ended).AppendInterval(0.5f);
    EXPECT_FLOAT_EQ(seq.duration(), 0.5f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has already started"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has already ended"));
    Frames(59);
    EXPECT_EQ(x, 10.0f);  // the running tween went on by itself
}

TEST_F(SequenceTest, RestartRewindsMembersInOrder) {
    Sequence seq = Tween::NewSequence()
                       .Append(MoveX(10.0f, 0.5f))
                       .Append(MoveX(20.0f, 0.5f))
                       .SetAutoKill(false);
    Frames(45);
    EXPECT_NEAR(x, 15.0f, 1e-4f);
    seq.Restart();
    // Restart writes start values at once, before any frame. The second move started from 10 and
    // the first from 0, so 0 here needs the first move's start to be the one that stands.
    EXPECT_EQ(x, 0.0f);
    Frames(60);
    EXPECT_EQ(x, 20.0f);
    seq.Complete();
    EXPECT_TRUE(seq.IsActive());
    seq.Kill();
    EXPECT_FALSE(seq.IsActive());
}

}  // namespace
}  // namespace engine
