#include "game/match/draw_trajectory.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/physics.h"
#include "platform/render/line_renderer.h"

namespace {

// The three previews behind one face, so that one table covers them.
struct PreviewKind {
    const char* name;
    std::function<TrajectoryPreview&(engine::SceneObject&)> add;
    // The depth factor the arc uses (set before drawing where the class has one).
    std::function<void(float)> setDepth;
    float depth;  // what the class multiplies the vertical speed by in depth
    bool readsPhysicsGravity;
};

const std::vector<PreviewKind>& Kinds() {
    static const std::vector<PreviewKind> kinds = {
        {"DrawTrajectoryG2",
         [](engine::SceneObject& o) -> TrajectoryPreview& {
             return o.AddComponent<DrawTrajectoryG2>();
         },
         [](float) {}, 1.0f, true},
        {"DrawTrajectory",
         [](engine::SceneObject& o) -> TrajectoryPreview& {
             return o.AddComponent<DrawTrajectory>();
         },
         [](float v) { DrawTrajectory::v = v; }, 3.5f, false},
        {"DrawTrajectoryG3",
         [](engine::SceneObject& o) -> TrajectoryPreview& {
             return o.AddComponent<DrawTrajectoryG3>();
         },
         [](float v) { DrawTrajectoryG3::v = v; }, 5.0f, false},
    };
    return kinds;
}

void PrintTo(const PreviewKind& kind, std::ostream* out) {
    *out << kind.name;
}

class PreviewTest : public testing::TestWithParam<PreviewKind> {
protected:
    void SetUp() override {
        engine::Statics::ResetAll();
        world_.AddSystem<engine::PhysicsWorld>(engine::physics::MakeBulletBackend());
        // Gravity unlike the constant the soccer and throw previews assume, so that it shows.
        engine::Physics::SetGravity({0, -9.0f, 0});
        ball_ = &world_.CreateObject("Ball");
        body_ = &ball_->AddComponent<engine::Rigidbody>();
        body_->SetMass(2.0f);
        engine::SceneObject& holder = world_.CreateObject("Preview");
        line_ = &holder.AddComponent<engine::LineRenderer>();
        preview_ = &GetParam().add(holder);
        preview_->_lineRenderer = engine::Ref<engine::LineRenderer>(line_);
        GetParam().setDepth(GetParam().depth);
    }

    // Settings take effect before the first frame.
    void Configure(int segments, int percent) {
        preview_->_lineSegmentCount = segments;
        preview_->_showPrecentage = percent;
        preview_->_linePointCount = 99;  // a stored value is overwritten
        world_.RunFrame();
    }

    // The arc's point i in closed form.
    engine::Vec3 Expected(engine::Vec3 start, engine::Vec3 force, int segments, int i) const {
        const float g = GetParam().readsPhysicsGravity ? -9.0f : -11.8f;
        const float vx = force.x / 2.0f * 0.02f;
        const float vy = force.y / 2.0f * 0.02f;
        const float t = 2.0f * vy / g / static_cast<float>(segments) * static_cast<float>(i);
        return start - engine::Vec3(vx * t, vy * t - 0.5f * g * t * t, GetParam().depth * vy * t);
    }

    engine::World world_;
    engine::SceneObject* ball_ = nullptr;
    engine::Rigidbody* body_ = nullptr;
    engine::LineRenderer* line_ = nullptr;
    TrajectoryPreview* preview_ = nullptr;
};

TEST_P(PreviewTest, DrawsTheClosedFormArcForTheShareOfTheFlight) {
    Configure(20, 50);
    EXPECT_EQ(preview_->_linePointCount, 10);
    const engine::Vec3 start(0.5f, 0.2f, -1.0f);
    const engine::Vec3 force(60.0f, 900.0f, 0.0f);
    preview_->UpdateTrajectory(force, *body_, start);
    ASSERT_EQ(line_->positionCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const engine::Vec3 expected = Expected(start, force, 20, i);
        EXPECT_NEAR(line_->GetPosition(i).x, expected.x, 1e-4) << i;
        EXPECT_NEAR(line_->GetPosition(i).y, expected.y, 1e-4) << i;
        EXPECT_NEAR(line_->GetPosition(i).z, expected.z, 1e-4) << i;
    }
    // An upward drag goes forwards, rises, and is drawn to just before the top.
    EXPECT_GT(line_->GetPosition(9).z, start.z);
    EXPECT_GT(line_->GetPosition(9).y, line_->GetPosition(8).y);

    preview_->HideLine();
    EXPECT_EQ(line_->positionCount(), 0);
}

TEST_P(PreviewTest, EndsExactlyWhereAColliderCrossesThePath) {
    engine::SceneObject& wall = world_.CreateObject("Wall");
    wall.transform().SetPosition({0, 0, 1.0f});
    wall.AddComponent<engine::BoxCollider>().SetSize({20, 20, 0.1f});
    Configure(30, 100);
    EXPECT_EQ(preview_->_linePointCount, 30);
    preview_->UpdateTrajectory({0, 900, 0}, *body_, {0, 0, 0});
    ASSERT_GE(line_->positionCount(), 2);
    ASSERT_LT(line_->positionCount(), 30);
    const engine::Vec3 last = line_->GetPosition(line_->positionCount() - 1);
    EXPECT_NEAR(last.z, 0.95f, 1e-3);  // the wall's near face
    EXPECT_LT(line_->GetPosition(line_->positionCount() - 2).z, 0.95f);
}

TEST_P(PreviewTest, DegenerateSettingsAndForces) {
    // 3 segments at 10 per cent leave no point to draw past the start.
    Configure(3, 10);
    EXPECT_EQ(preview_->_linePointCount, 0);
    preview_->UpdateTrajectory({10, 900, 0}, *body_, {1, 2, 3});
    ASSERT_EQ(line_->positionCount(), 1);
    EXPECT_EQ(line_->GetPosition(0), engine::Vec3(1, 2, 3));

    // No vertical force: no flight, every point at the start and no ray of zero length hits.
    preview_->_lineSegmentCount = 20;
    preview_->_linePointCount = 10;
    preview_->UpdateTrajectory({300, 0, 0}, *body_, {1, 2, 3});
    ASSERT_EQ(line_->positionCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(line_->GetPosition(i), engine::Vec3(1, 2, 3));
    }

    // A downward drag still rises and goes forwards, with the sideways part mirrored.
    preview_->UpdateTrajectory({60, -900, 0}, *body_, {0, 0, 0});
    ASSERT_EQ(line_->positionCount(), 10);
    const engine::Vec3 p = line_->GetPosition(5);
    EXPECT_GT(p.y, 0.0f);
    EXPECT_GT(p.z, 0.0f);
    EXPECT_LT(p.x, 0.0f);  // an upward drag of the same sideways force goes to +x
}

INSTANTIATE_TEST_SUITE_P(Previews, PreviewTest, testing::ValuesIn(Kinds()),
                         [](const testing::TestParamInfo<PreviewKind>& param) {
                             return std::string(param.param.name);
                         });

TEST(Preview, DepthFactorZeroDrawsNoDepthAndTheNewestPreviewIsIns) {
    engine::Statics::ResetAll();
    engine::World world;
    world.AddSystem<engine::PhysicsWorld>(engine::physics::MakeBulletBackend());
    engine::Rigidbody& body = world.CreateObject("Ball").AddComponent<engine::Rigidbody>();
    engine::SceneObject& first = world.CreateObject("First");
    first.AddComponent<DrawTrajectory>();
    engine::SceneObject& second = world.CreateObject("Second");
    engine::LineRenderer& line = second.AddComponent<engine::LineRenderer>();
    DrawTrajectory& preview = second.AddComponent<DrawTrajectory>();
    preview._lineRenderer = engine::Ref<engine::LineRenderer>(&line);
    EXPECT_EQ(DrawTrajectory::Ins.get(), &preview);
    world.RunFrame();

    ASSERT_EQ(DrawTrajectory::v, 0.0f);  // never written since start-up
    preview.UpdateTrajectory({0, 600, 0}, body, {0, 0, 0});
    for (const engine::Vec3& p : line.positions()) {
        EXPECT_EQ(p.z, 0.0f);
    }
}

}  // namespace
