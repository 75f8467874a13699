#include "game/match/throw_shooters.h"

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"

#include "game/match/anim_controllers.h"
#include "game/match/draw_trajectory.h"
#include "game/match/game_controller.h"
#include "game/match/spawner.h"

#include "tests/game/match/shot_rig.h"

namespace {

class DragThrowBallTest : public testing::Test {
protected:
    void SetUp() override {
        rig_.Frames(3);
        ASSERT_NE(rig_.Ball(), nullptr);
    }

    DragThrowBall& Shooter() { return rig_.BallPart<DragThrowBall>(); }
    engine::Vec3 Stand(const char* name) {
        return rig_.Find(name).transform().position() + DragThrowBall::kHoldOffset;
    }
    // The hint shown on a press in the user's turn (lineBallSky).
    engine::SceneObject& Hint() { return rig_.root->transform().Find("Display/Line")->object(); }
    engine::Animator& Animator(const char* name) {
        return *rig_.Find(name).GetComponent<engine::Animator>();
    }

    ShotRig rig_{"ThrowRig", {}};
};

TEST_F(DragThrowBallTest, AHeldBallFollowsTheStandOfTheSideToPlay) {
    EXPECT_TRUE(rig_.BallPart<engine::Rigidbody>().isKinematic());
    EXPECT_EQ(rig_.Ball()->transform().position(), Stand("PosBall"));
    rig_.Find("Armature.002").transform().SetPosition({-2, 0.5f, 1});
    rig_.Frames(1);
    EXPECT_EQ(rig_.Ball()->transform().position(), Stand("PosBall"));
    // Drags and releases of any length leave it held.
    rig_.Drag({500, 500}, {500, 510});
    rig_.Frames(10);
    EXPECT_EQ(rig_.Ball()->transform().position(), Stand("PosBall"));
    EXPECT_FALSE(Shooter().isThrow);
}

TEST_F(DragThrowBallTest, TheThrowMomentPushesOnceWithTheLastDrag) {
    rig_.Drag({500, 500}, {540, 700});
    EXPECT_TRUE(Animator("Armature.002").GetBool("IsBallSky"));
    rig_.Drag({500, 500}, {513, 580});
    EXPECT_EQ(Shooter().mouseReleasePos, engine::Vec3(513, 580, 0));

    CharacterThrowBall::Ins()->isSkyBall = true;  // the throw animation's event
    rig_.Frames(5);
    EXPECT_TRUE(Shooter().isThrow);
    EXPECT_TRUE(Shooter().isShoot);
    EXPECT_FALSE(rig_.BallPart<engine::Rigidbody>().isKinematic());
    // Mass 1, one step of the force: (3 × (13 − 3), 3 × (80 − 40), 3 × 5 × 80) × 0.02, pushed once
    // although the throw moment lasted several frames.
    const engine::Vec3 velocity = rig_.BallPart<engine::Rigidbody>().velocity();
    EXPECT_NEAR(velocity.x, 30.0f * 0.02f, 1e-3);
    EXPECT_NEAR(velocity.z, 1200.0f * 0.02f, 1e-3);
    CharacterThrowBall::Ins()->isSkyBall = false;

    // The next ball, the opponent's, is made 1.8 s later on the opponent's stand.
    rig_.Seconds(1.7f);
    EXPECT_EQ(SpawnerG3::Ins->listBall.size(), 1u);
    rig_.Seconds(0.2f);
    ASSERT_EQ(SpawnerG3::Ins->listBall.size(), 2u);
    rig_.Frames(2);
    EXPECT_EQ(rig_.Ball()->transform().position(), Stand("PosBallEnemy"));
}

TEST_F(DragThrowBallTest, TheOpponentThrowsInItsTurnWithTheBallsMultiplier) {
    rig_.Drag({500, 500}, {500, 700});
    CharacterThrowBall::Ins()->isSkyBall = true;
    rig_.Frames(2);
    CharacterThrowBall::Ins()->isSkyBall = false;
    rig_.Seconds(2.0f);
    ASSERT_EQ(SpawnerG3::Ins->listBall.size(), 2u);
    Shooter().forceMultipler = 2.0f;

    rig_.Drag({500, 500}, {503, 740});
    EXPECT_TRUE(Animator("Armature.002_Enemy").GetBool("IsBallSky"));
    AnimEnemyThrow::Ins()->isSkyBall = true;
    rig_.Frames(2);
    EXPECT_TRUE(Shooter().isShoot);
    const engine::Vec3 velocity = rig_.BallPart<engine::Rigidbody>().velocity();
    EXPECT_NEAR(velocity.x, 0.0f, 1e-3);  // 2 × (3 − 3)
    EXPECT_NEAR(velocity.z, 2.0f * 3.0f * 240.0f * 0.02f, 1e-3);
}

TEST_F(DragThrowBallTest, ADecidedMatchIgnoresDragsAndReleases) {
    GameController3::Ins->isStopShoot = true;
    rig_.Frames(1);
    EXPECT_TRUE(Shooter().isKickBall);
    rig_.Drag({500, 500}, {500, 700});
    EXPECT_EQ(Shooter().mouseReleasePos, engine::Vec3(0, 0, 0));
    EXPECT_EQ(rig_.Find("Preview").GetComponent<engine::LineRenderer>()->positionCount(), 0);
    EXPECT_FALSE(Animator("Armature.002").GetBool("IsBallSky"));
}

// A drag that does not go up would throw the ball at the camera: it draws nothing and its release
// is taken back, hint and all, without touching a throw already started.
TEST_F(DragThrowBallTest, ABackwardDragIsTakenBack) {
    engine::LineRenderer& line = *rig_.Find("Preview").GetComponent<engine::LineRenderer>();
    engine::SceneObject& hint = Hint();
    rig_.Press({500, 500});
    EXPECT_TRUE(hint.activeSelf());
    rig_.input->Inject(engine::InputEvent::Move({520, 300}));
    rig_.Frames(1);
    EXPECT_EQ(line.positionCount(), 0);
    rig_.Release({520, 300});
    EXPECT_FALSE(hint.activeSelf()) << "a release that starts nothing takes the hint away";
    EXPECT_FALSE(Animator("Armature.002").GetBool("IsBallSky"));
    EXPECT_EQ(Shooter().mouseReleasePos, engine::Vec3(0, 0, 0));

    rig_.Press({500, 500});
    rig_.input->Inject(engine::InputEvent::Move({500, 700}));
    rig_.Frames(1);
    EXPECT_GT(line.positionCount(), 1) << "an upward drag draws its arc";
    rig_.Release({500, 700});
    EXPECT_TRUE(Animator("Armature.002").GetBool("IsBallSky"));
    rig_.Drag({500, 500}, {500, 500});
    EXPECT_EQ(Shooter().mouseReleasePos, engine::Vec3(500, 700, 0)) << "the started throw's drag";
}

// Once thrown, a ball is out of play: it takes no press, and one that misses every balloon is
// removed a second after it lands.
TEST_F(DragThrowBallTest, AThrownBallTakesNoPressAndLeavesTheFieldAfterAMiss) {
    rig_.Drag({500, 500}, {500, 600});
    CharacterThrowBall::Ins()->isSkyBall = true;
    rig_.Frames(2);
    CharacterThrowBall::Ins()->isSkyBall = false;
    engine::Ref<engine::SceneObject> thrown(*rig_.Ball());
    ASSERT_TRUE(Shooter().isThrow);
    Hint().SetActive(false);
    rig_.Drag({500, 500}, {400, 900});
    EXPECT_EQ(Shooter().mouseReleasePos, engine::Vec3(500, 600, 0));
    EXPECT_FALSE(Hint().activeSelf()) << "no press was taken";
    rig_.Seconds(1.2f);  // down on the ground by now
    EXPECT_TRUE(thrown) << "removed a second after it lands, not at once";
    rig_.Seconds(1.5f);
    EXPECT_FALSE(thrown);
}

}  // namespace
