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

TEST_F(DragThrowBallTest, SetsThePreviewDepthFactorByTheDrag) {
    const struct {
        float drag;
        float v;
    } steps[] = {{200, 3.0f}, {110, 3.0f}, {80, 5.0f}, {110, 5.0f}, {111, 3.0f}};
    rig_.Press({500, 500});
    for (const auto& step : steps) {
        rig_.input->Inject(engine::InputEvent::Move({500, 500 + step.drag}));
        rig_.Frames(1);
        EXPECT_EQ(DrawTrajectoryG3::v, step.v) << step.drag;
    }
    EXPECT_GT(rig_.Find("Preview").GetComponent<engine::LineRenderer>()->positionCount(), 1);
}

}  // namespace
