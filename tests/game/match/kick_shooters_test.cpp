#include "game/match/kick_shooters.h"

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"

#include "game/match/draw_trajectory.h"
#include "game/match/game_controller.h"
#include "game/match/launch.h"
#include "game/match/spawner.h"

#include "tests/game/match/shot_rig.h"

namespace {

struct KickVariant {
    const char* name;
    ShotVariant variant;
    ShotRig::Names names;
    float threshold;  // the vertical drag that just fails to commit
};

void PrintTo(const KickVariant& variant, std::ostream* out) {
    *out << variant.name;
}

const std::vector<KickVariant>& Variants() {
    static const std::vector<KickVariant> variants = {
        {"Football",
         ShotVariant::Football,
         {{"SHOOTER", "DragAndShoot"},
          {"REFEREE", "GameController"},
          {"USER", "man_football_Player"},
          {"USERTYPE", "CharacterManFootball"},
          {"USERMODEL", "man_football"},
          {"ENEMY", "manEnemy_football"},
          {"ENEMYTYPE", "CharacterManEnemyFootball"},
          {"ENEMYMODEL", "man_football1"},
          {"PREVIEW", "DrawTrajectoryG2"}},
         150.0f},
        {"Soccer",
         ShotVariant::Soccer,
         {{"SHOOTER", "DragBallSoccer"},
          {"REFEREE", "GameController2"},
          {"USER", "man_soccer"},
          {"USERTYPE", "CharacterPlayerSoccer"},
          {"USERMODEL", "Armature.001"},
          {"ENEMY", "man_Enemy_soccer"},
          {"ENEMYTYPE", "CharacterEnemySoccer"},
          {"ENEMYMODEL", "Armature.001_enemy"},
          {"PREVIEW", "DrawTrajectory"}},
         50.0f},
    };
    return variants;
}

// What both kick shooters expose, read through whichever class the variant uses.
struct Flags {
    bool isShoot, isKick, isKickBall;
    engine::Vec3 press, release;
};

class KickShooterTest : public testing::TestWithParam<KickVariant> {
protected:
    void SetUp() override {
        rig_ = std::make_unique<ShotRig>("KickRig", GetParam().names);
        rig_->Frames(3);  // the first ball exists and has started
        ASSERT_NE(rig_->Ball(), nullptr);
    }

    bool Football() const { return GetParam().variant == ShotVariant::Football; }

    Flags Read() const {
        if (Football()) {
            const DragAndShoot& s = rig_->BallPart<DragAndShoot>();
            return {s.isShoot, s.isKick, s.isKickBall, s.mousePressDownPos, s.mouseReleasePos};
        }
        const DragBallSoccer& s = rig_->BallPart<DragBallSoccer>();
        return {s.isShoot, s.isKick, s.isKickBall, s.mousePressDownPos, s.mouseReleasePos};
    }

    void Decide() {
        if (Football()) {
            GameController::Ins->isStopShoot = true;
        } else {
            GameController2::Ins->isStopShoot = true;
        }
    }

    engine::Animator& Kicker(bool user) {
        const std::string& model = GetParam().names.at(user ? "USERMODEL" : "ENEMYMODEL");
        return *rig_->Find(model).GetComponent<engine::Animator>();
    }

    // Puts the kicking side's foot on the ball, as a kick that reaches it would.
    void TouchWithFoot(bool user) {
        const std::string& model = GetParam().names.at(user ? "USERMODEL" : "ENEMYMODEL");
        engine::Transform* foot = rig_->Find(model).transform().Find(user ? "FootL" : "FootR");
        const engine::Vec3 rest = foot->position();
        foot->SetPosition(rig_->Ball()->transform().position());
        rig_->Frames(3);
        foot->SetPosition(rest);
        rig_->Frames(1);
    }

    engine::LineRenderer& Line() {
        return *rig_->Find("Preview").GetComponent<engine::LineRenderer>();
    }

    std::unique_ptr<ShotRig> rig_;
};

TEST_P(KickShooterTest, ReleaseCommitsOnlyAboveTheThreshold) {
    const float threshold = GetParam().threshold;
    rig_->Drag({500, 500}, {520, 500 + threshold});
    EXPECT_FALSE(Read().isKickBall);
    rig_->Frames(1);
    EXPECT_TRUE(Kicker(true).GetCurrentStateInfo().IsName("Idle"));
    // The preview was drawn during the drag and hidden at the release.
    EXPECT_EQ(Line().positionCount(), 0);

    // The same ball takes the next drag as the first.
    rig_->Drag({500, 500}, {520, 501 + threshold});
    EXPECT_TRUE(Read().isKickBall);
    EXPECT_EQ(Read().release, engine::Vec3(520, 501 + threshold, 0));
    rig_->Frames(1);
    EXPECT_TRUE(Kicker(true).GetCurrentStateInfo().IsName("Kick"));
    EXPECT_TRUE(Kicker(false).GetCurrentStateInfo().IsName("Idle"));

    // Committed: a drag draws nothing and its release is ignored.
    rig_->Drag({500, 500}, {500, 900});
    EXPECT_EQ(Line().positionCount(), 0);
    EXPECT_EQ(Read().release, engine::Vec3(520, 501 + threshold, 0));
}

TEST_P(KickShooterTest, FootContactLaunchesWithTheDragAndSendsTheWalks) {
    rig_->Drag({500, 500}, {530, 700});
    ASSERT_TRUE(Read().isKickBall);
    const engine::Vec3 userStart = rig_->Find(GetParam().names.at("USER")).transform().position();
    TouchWithFoot(true);
    EXPECT_FALSE(Read().isKickBall);
    EXPECT_TRUE(Read().isShoot);

    // One fixed step of the launch force on a body of mass 1: the sideways and depth speeds are
    // all the force's (gravity acts on the height alone).
    const engine::Vec3 force = *LaunchForce(GetParam().variant, engine::Vec3(30, 200, 0), 3.0f);
    const engine::Vec3 velocity = rig_->BallPart<engine::Rigidbody>().velocity();
    EXPECT_NEAR(velocity.x, force.x * 0.02f, 1e-3);
    EXPECT_NEAR(velocity.z, force.z * 0.02f, 1e-3);

    // The user kicked: the user walks back at once, the opponent comes forward after 1.7 s, and
    // the next ball (the opponent's) comes 2.5 s after the launch.
    rig_->Seconds(0.5f);
    EXPECT_LT(rig_->Find(GetParam().names.at("USER")).transform().position().x, userStart.x);
    EXPECT_EQ(Spawner::Ins->listBall.size(), 1u);
    rig_->Seconds(2.1f);
    EXPECT_EQ(Spawner::Ins->listBall.size(), 2u);
}

TEST_P(KickShooterTest, AKickThatNeverTouchesTheBallIsWithdrawn) {
    rig_->Drag({500, 500}, {500, 800});
    ASSERT_TRUE(Read().isKickBall);
    rig_->Seconds(0.3f);
    EXPECT_TRUE(Read().isKickBall);  // the kick is still playing
    rig_->Seconds(0.6f);
    EXPECT_FALSE(Read().isKickBall);
    EXPECT_FALSE(Read().isShoot);
    EXPECT_TRUE(Kicker(true).GetCurrentStateInfo().IsName("Idle"));

    // Ready again: the next drag commits anew, and its kick can launch.
    rig_->Drag({500, 500}, {500, 760});
    EXPECT_TRUE(Read().isKickBall);
    EXPECT_EQ(Read().release, engine::Vec3(500, 760, 0));
    rig_->Frames(1);
    EXPECT_TRUE(Kicker(true).GetCurrentStateInfo().IsName("Kick"));
    TouchWithFoot(true);
    EXPECT_TRUE(Read().isShoot);
}

TEST_P(KickShooterTest, APressAfterTheCommitMovesTheLaunchPoint) {
    rig_->Drag({500, 500}, {500, 700});
    rig_->Press({480, 420});
    rig_->Release({100, 100});  // ignored: the kick is committed
    TouchWithFoot(true);
    const engine::Vec3 expected = *LaunchForce(GetParam().variant, engine::Vec3(20, 280, 0), 3.0f);
    const engine::Vec3 velocity = rig_->BallPart<engine::Rigidbody>().velocity();
    EXPECT_NEAR(velocity.x, expected.x * 0.02f, 1e-3);
    EXPECT_NEAR(velocity.z, expected.z * 0.02f, 1e-3);
}

TEST_P(KickShooterTest, ADecidedMatchLocksTheBallAfterALaunchUnderWay) {
    rig_->Drag({500, 500}, {500, 700});
    Decide();
    TouchWithFoot(true);  // the contact and the lock come in the same frame
    EXPECT_TRUE(Read().isShoot);
    EXPECT_TRUE(Read().isKickBall);
    EXPECT_FALSE(Read().isKick);

    rig_->Drag({450, 450}, {500, 900});
    EXPECT_EQ(Line().positionCount(), 0);
    EXPECT_EQ(Read().release, engine::Vec3(500, 700, 0));
}

TEST_P(KickShooterTest, TheOpponentsTurnKicksWithTheOpponent) {
    rig_->Drag({500, 500}, {500, 700});
    TouchWithFoot(true);
    rig_->Seconds(2.6f);
    ASSERT_EQ(Spawner::Ins->listBall.size(), 2u);
    rig_->Frames(2);
    rig_->Drag({500, 500}, {500, 700});
    EXPECT_TRUE(Read().isKickBall);
    rig_->Frames(1);
    EXPECT_TRUE(Kicker(false).GetCurrentStateInfo().IsName("Kick"));
    TouchWithFoot(false);
    EXPECT_TRUE(Read().isShoot);
    // The user's line on the ground shows only in the user's turn.
    EXPECT_FALSE(rig_->root->transform().Find("Display/Line")->object().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Variants, KickShooterTest, testing::ValuesIn(Variants()),
                         [](const testing::TestParamInfo<KickVariant>& param) {
                             return std::string(param.param.name);
                         });

// The arc shows only while the drag would kick, and it is the launch the kick will give: where it
// ends is where that force sends the ball. A release that kicks nothing takes the press's hint
// away with the arc.
TEST_P(KickShooterTest, ThePreviewShowsOnlyAKickAndItsOwnLaunch) {
    const float threshold = GetParam().threshold;
    engine::SceneObject& hint = rig_->root->transform().Find("Display/Line")->object();
    rig_->Press({500, 500});
    EXPECT_TRUE(hint.activeSelf());
    rig_->input->Inject(engine::InputEvent::Move({500, 500 + threshold}));
    rig_->Frames(1);
    EXPECT_EQ(Line().positionCount(), 0) << "a drag that kicks nothing draws nothing";
    rig_->input->Inject(engine::InputEvent::Move({530, 800}));
    rig_->Frames(1);
    ASSERT_GT(Line().positionCount(), 1);
    TrajectoryPreview& preview = *rig_->Find("Preview").GetComponent<TrajectoryPreview>();
    // The same arc straight from the launch force of that drag.
    const engine::Vec3 end = preview.endPoint();
    preview.UpdateTrajectory(*LaunchForce(GetParam().variant, {30, 300, 0}, 3.0f),
                             rig_->BallPart<engine::Rigidbody>(),
                             rig_->Ball()->transform().position());
    EXPECT_EQ(preview.endPoint(), end);
    rig_->Release({500, 500 + threshold});
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_EQ(Line().positionCount(), 0);
}

}  // namespace
