#include "game/match/draw_trajectory.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"

#include "game/match/cells.h"
#include "game/match/game_controller.h"

namespace {

// Lets its still body go with one launch force on its first fixed step, and notes where the body
// is at every step.
class LaunchRecorder : public engine::Behaviour {
public:
    engine::Vec3 force{0.0f};
    std::vector<engine::Vec3> positions;  // after 0, 1, 2, ... steps

    void FixedUpdate() override {
        engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
        positions.push_back(transform().position());
        if (positions.size() == 1) {
            body->SetIsKinematic(false);
            body->AddForce(force);
        }
    }
};

class PreviewTest : public testing::Test {
protected:
    static constexpr float kRadius = 0.1f;

    void SetUp() override {
        engine::Statics::ResetAll();
        world_.AddSystem<engine::PhysicsWorld>(engine::physics::MakeBulletBackend());
        // Not the usual gravity, so that the arc shows it takes the physics world's.
        engine::Physics::SetGravity({0, -10.0f, 0});
        ball_ = &world_.CreateObject("Ball");
        body_ = &ball_->AddComponent<engine::Rigidbody>();
        body_->SetMass(2.0f);
        ball_->AddComponent<engine::SphereCollider>().SetRadius(kRadius);
        body_->SetIsKinematic(true);  // still until a test launches it
        engine::SceneObject& holder = world_.CreateObject("Preview");
        line_ = &holder.AddComponent<engine::LineRenderer>();
        preview_ = &holder.AddComponent<DrawTrajectoryG2>();
        preview_->_lineRenderer = engine::Ref<engine::LineRenderer>(line_);
    }

    // Settings take effect before the first frame.
    void Configure(int segments, int percent) {
        preview_->_lineSegmentCount = segments;
        preview_->_showPrecentage = percent;
        preview_->_linePointCount = 99;  // a stored value is overwritten
        world_.RunFrame();
    }

    engine::SceneObject& Box(const char* name, engine::Vec3 at, engine::Vec3 size, bool trigger) {
        engine::SceneObject& box = world_.CreateObject(name);
        box.transform().SetPosition(at);
        auto& collider = box.AddComponent<engine::BoxCollider>();
        collider.SetSize(size);
        collider.SetIsTrigger(trigger);
        return box;
    }

    engine::World world_;
    engine::SceneObject* ball_ = nullptr;
    engine::Rigidbody* body_ = nullptr;
    engine::LineRenderer* line_ = nullptr;
    TrajectoryPreview* preview_ = nullptr;
};

// The arc is the flight the physics world gives the ball, not a smooth flight that it would miss
// by centimetres: with the points two steps apart, each is where the launched ball really is.
TEST_F(PreviewTest, FollowsTheFlightAsThePhysicsWorldStepsIt) {
    Configure(30, 100);
    EXPECT_EQ(preview_->_linePointCount, 30);
    const engine::Vec3 start(0.5f, 1.0f, -1.0f);
    ball_->transform().SetPosition(start);
    // Back at the launch height after 1.2 s (6.1 m/s up, less half a step of gravity): a point
    // every 0.04 s, two steps.
    const engine::Vec3 force(40.0f, 610.0f, 500.0f);
    preview_->UpdateTrajectory(force, *body_, start);
    ASSERT_EQ(line_->positionCount(), 30);
    EXPECT_EQ(preview_->endCell(), -1);

    auto& recorder = ball_->AddComponent<LaunchRecorder>();
    recorder.force = force;
    world_.RunFrames(80);
    ASSERT_GT(recorder.positions.size(), 58u);
    for (int i = 0; i < 30; ++i) {
        const engine::Vec3 real = recorder.positions[static_cast<std::size_t>(2 * i)];
        EXPECT_NEAR(glm::length(line_->GetPosition(i) - real), 0.0f, 1e-3f) << "point " << i;
    }
    EXPECT_NEAR(glm::length(preview_->endPoint() - recorder.positions[58]), 0.0f, 1e-3f);

    preview_->HideLine();
    EXPECT_EQ(line_->positionCount(), 0);
}

// The ball's sphere is swept along its path: the arc ends at the ball's centre where the ball
// first meets a solid or a cell it would mark, and goes on through volumes that do not stop it.
TEST_F(PreviewTest, EndsWhereTheBallMeetsASolidOrACellItWouldMark) {
    // Along +z from the origin at 6 m/s with no gravity to speak of.
    engine::Physics::SetGravity({0, -0.001f, 0});
    Configure(30, 100);
    const engine::Vec3 force(0.0f, 2.0f, 600.0f);
    Box("Removal", {0, 0, 0.5f}, {4, 4, 0.1f}, true);
    engine::SceneObject& marked = Box("Marked", {0, 0, 1.0f}, {4, 4, 0.1f}, true);
    marked.AddComponent<Umbrella>().isCheck = true;
    // Above the centre line by less than the ball's radius: a ray would pass under it.
    engine::SceneObject& open = Box("Open", {0, 0.55f, 1.5f}, {1, 1, 0.1f}, true);
    Umbrella& cell = open.AddComponent<Umbrella>();
    Box("Wall", {0, 0, 2.0f}, {4, 4, 0.1f}, false);
    GameController& referee = world_.CreateObject("Referee").AddComponent<GameController>();
    referee.listUmbrellas = {engine::Ref<Umbrella>(marked.GetComponent<Umbrella>()),
                             engine::Ref<Umbrella>(&cell)};

    preview_->UpdateTrajectory(force, *body_, {0, 0, 0});
    EXPECT_EQ(preview_->endCell(), 1);
    // The sphere meets the lower front edge, 0.05 above its centre.
    EXPECT_NEAR(preview_->endPoint().z, 1.45f - std::sqrt(0.01f - 0.0025f), 5e-3f);
    EXPECT_EQ(line_->GetPosition(line_->positionCount() - 1), preview_->endPoint());

    cell.isCheck = true;  // marked: the ball flies on to the wall
    preview_->UpdateTrajectory(force, *body_, {0, 0, 0});
    EXPECT_EQ(preview_->endCell(), -1);
    EXPECT_NEAR(preview_->endPoint().z, 1.95f - kRadius, 2e-3f);
}

TEST_F(PreviewTest, NothingToDrawAndDragsThatLaunchNothing) {
    // 3 segments at 10 per cent leave no point to draw past the start.
    Configure(3, 10);
    EXPECT_EQ(preview_->_linePointCount, 0);
    preview_->UpdateTrajectory({10, 900, 0}, *body_, {1, 2, 3});
    ASSERT_EQ(line_->positionCount(), 1);
    EXPECT_EQ(line_->GetPosition(0), engine::Vec3(1, 2, 3));

    // A drag that launches nothing hides the arc and ends it at the ball.
    preview_->_linePointCount = 10;
    preview_->UpdateTrajectory({10, 900, 0}, *body_, {1, 2, 3});
    EXPECT_GT(line_->positionCount(), 1);
    const match::PreviewEnd end = match::ShowLaunch(*preview_, std::nullopt, *body_, {4, 5, 6});
    EXPECT_EQ(line_->positionCount(), 0);
    EXPECT_EQ(end.point, engine::Vec3(4, 5, 6));
    EXPECT_EQ(end.cell, -1);
}

TEST(Preview, TheNewestPreviewOfEachClassIsIns) {
    engine::Statics::ResetAll();
    engine::World world;
    world.CreateObject("First").AddComponent<DrawTrajectory>();
    DrawTrajectory& soccer = world.CreateObject("Second").AddComponent<DrawTrajectory>();
    DrawTrajectoryG3& thrown = world.CreateObject("Third").AddComponent<DrawTrajectoryG3>();
    EXPECT_EQ(DrawTrajectory::Ins.get(), &soccer);
    EXPECT_EQ(DrawTrajectoryG3::Ins.get(), &thrown);
    EXPECT_EQ(DrawTrajectoryG2::Ins.get(), nullptr);
}

}  // namespace
