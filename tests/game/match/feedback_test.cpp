// What the match shows beyond its rules, on the shipped level: marks that pop in, the winning line
// that sweeps across, the word on a miss and the first-play hint that goes once it is learnt.
#include "game/match/feedback.h"

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/storage/settings_store.h"
#include "platform/widgets/graphic.h"

#include "game/frame/event_stream.h"

#include "tests/support/match/match_world.h"

namespace {

using Corvane::EventStream;
namespace events = Corvane::events;

// Every test gets its own MatchWorld, because gtest builds the fixture anew for each one. Apart
// from switching marks, line or balloon by hand, the tests play nothing: they emit the events a
// match would send, let time pass and read the effect from scene objects found by path.
class FeedbackTest : public ::testing::Test {
protected:
    engine::SceneObject& Level(const char* name = "Football1") {
        engine::SceneObject& level = match.Load(name);
        match.Frames(2);
        return level;
    }
    // The label is judged by its colour's alpha and not by its active state, so a fade that is
    // half done counts as neither shown nor hidden.
    float MissAlpha() {
        return match.At("Canvas/Feedback/MissLabel").GetComponent<engine::Text>()->color().a;
    }
    // True needs both the label and the hand, so a false result says only that at least one of
    // them is off.
    bool HintShown() {
        return match.At("Canvas/HintLabel").activeSelf() && match.At("Hint/Hand").activeSelf();
    }

    match_test::MatchWorld match;
};

TEST_F(FeedbackTest, AMissIsToldWhenTheNextBallComesAndAHitIsNot) {
    Level();
    EXPECT_EQ(MissAlpha(), 0.0f) << "hidden at the start";

    // A launch and a hit before the next ball: nothing to tell.
    EventStream::Emit(events::kLaunch, {{"fx", 0}, {"fy", 0}, {"fz", 0}});
    // This mark falls between the launch and the next ball, which is what makes the launch a hit.
    EventStream::Emit(events::kCellMarked, {{"cell", 4}, {"sign", "O"}});
    EventStream::Emit(events::kBallCreated, {{"count", 2}, {"side", "opponent"}});
    match.Run(0.5f);
    EXPECT_EQ(MissAlpha(), 0.0f);

    // A launch that marks nothing: the word comes with the next ball, and goes again.
    EventStream::Emit(events::kLaunch, {{"fx", 0}, {"fy", 0}, {"fz", 0}});
    match.Run(0.5f);
    EXPECT_EQ(MissAlpha(), 0.0f) << "not while the ball may still hit";
    EventStream::Emit(events::kBallCreated, {{"count", 3}, {"side", "user"}});
    match.Run(0.5f);
    EXPECT_GT(MissAlpha(), 0.9f);
    // By now 2.5 s have passed since the ball came, and the alpha must be exactly 0, so the fade
    // has to end at zero and not just near it.
    match.Run(2.0f);
    EXPECT_EQ(MissAlpha(), 0.0f);

    // Once the match is decided, a last ball that missed is not worth a word.
    EventStream::Emit(events::kResult, {{"result", "win"}, {"line", 0}});
    // The same launch and ball brought up the word above, so only the result sent before them can
    // keep it away here.
    EventStream::Emit(events::kLaunch, {{"fx", 0}, {"fy", 0}, {"fz", 0}});
    EventStream::Emit(events::kBallCreated, {{"count", 4}, {"side", "opponent"}});
    match.Run(0.5f);
    EXPECT_EQ(MissAlpha(), 0.0f);
}

TEST_F(FeedbackTest, TheHintStepsAsideWhileDraggingAndGoesForGoodAfterTheFirstShot) {
    Level();
    EXPECT_TRUE(HintShown());
    EventStream::Emit(events::kPress, {{"x", 540}, {"y", 500}, {"side", "user"}});
    match.Frames(1);
    EXPECT_FALSE(HintShown()) << "the hand keeps out of the drag";
    // No launch event follows this release, which is how the hint can tell a short drag from a
    // shot.
    EventStream::Emit(events::kRelease, {{"x", 540}, {"y", 520}, {"dx", 0}, {"dy", 20}});
    match.Frames(1);
    EXPECT_TRUE(HintShown()) << "a drag too short to shoot: the hint is back";

    const engine::Vec3 before = match.At("Hint/Hand").transform().localPosition();
    match.Run(0.6f);
    EXPECT_GT(match.At("Hint/Hand").transform().localPosition().y, before.y + 0.1f)
        << "the hand draws the drag upwards";

    EventStream::Emit(events::kLaunch, {{"fx", 0}, {"fy", 100}, {"fz", 100}});
    match.Frames(1);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(engine::storage::Settings().GetInt(match::DragHint::kSeenKey), 1);

    // The next level knows it.
    match.Load("Throw1");
    // The seen key was stored under the previous level, so a different template has to start with
    // its label off.
    match.Frames(2);
    EXPECT_FALSE(match.At("Canvas/HintLabel").activeSelf());
}

TEST_F(FeedbackTest, MarksPopAndTheWinningLineSweeps) {
    Level();
    engine::SceneObject& mark = match.At("Board/Cell4/O");
    engine::SceneObject& line = match.At("Board/Line1");
    // Both sizes are read before the objects are switched on, since the animation shrinks the
    // scale from the first active frame.
    const engine::Vec3 markSize = mark.transform().localScale();
    const engine::Vec3 lineSize = line.transform().localScale();
    mark.SetActive(true);
    line.SetActive(true);
    match.Frames(1);
    EXPECT_LT(mark.transform().localScale().x, markSize.x * 0.5f) << "it starts small";
    EXPECT_LT(line.transform().localScale().x, lineSize.x * 0.5f) << "drawn from nothing";
    EXPECT_NEAR(line.transform().localScale().y, lineSize.y, 1e-5) << "at its full thickness";
    match.Run(0.5f);
    EXPECT_NEAR(mark.transform().localScale().x, markSize.x, 1e-4);
    EXPECT_NEAR(line.transform().localScale().x, lineSize.x, 1e-4);
}

TEST_F(FeedbackTest, APoppedBalloonBurstsIntoPiecesThatAreSoonGone) {
    Level("Throw1");
    engine::SceneObject& balloon = match.At("Board/Cell2/Balloon");
    engine::SceneObject& pieces = match.At("Board/Cell2/Pieces");
    EXPECT_FALSE(pieces.activeSelf());
    const engine::Vec3 start = pieces.transform().children().front()->position();
    // Hiding the balloon is the only trigger here; no event is emitted for the burst.
    balloon.SetActive(false);
    match.Run(0.3f);
    ASSERT_TRUE(pieces.activeSelf());
    EXPECT_GT(glm::length(pieces.transform().children().front()->position() - start), 0.2f)
        << "the pieces fly apart";
    match.Run(1.0f);
    EXPECT_FALSE(pieces.activeSelf());
}

}  // namespace
