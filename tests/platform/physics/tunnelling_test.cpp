// A kicked ball flies at up to 50 m/s, a whole metre per step, at cells only 5 cm thick: every pass
// through a cell must be reported, at any speed, angle, aim and timing.
#include <cmath>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::testing_physics {
namespace {

// Speed (m/s), angle of the path to the cell's normal (degrees), how far the path passes from the
// cell's centre (m; the cell is 0.6 m wide, so 0.36 only clips the ball's edge on the cell's rim),
// and where in a step the ball starts (share of one step's travel).
using Pass = std::tuple<float, float, float, float>;

class TunnellingTest : public ::testing::TestWithParam<Pass>, protected PhysicsFixture {};

TEST_P(TunnellingTest, ThinCellAlwaysSeesTheBallGoThrough) {
    const auto [speed, angle, offset, phase] = GetParam();
    SceneObject& cell = Box("Cell", {0, 1, 5}, {0.6f, 0.6f, 0.05f}, true);
    Record(cell);

    const float radians = angle * kDeg2Rad;
    const Vec3 direction(std::sin(radians), 0, std::cos(radians));
    const float stepTravel = speed * Time::kFixedDeltaTime;
    const float approach = 0.3f + (2.0f + phase) * stepTravel;
    const Vec3 through = cell.transform().position() + Vec3(0, offset, 0);
    SceneObject& ball = Ball("Ball", through - direction * approach);
    Rigidbody& body = *ball.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity(direction * speed);

    RunSteps(static_cast<int>(std::ceil((approach + 0.6f) / stepTravel)) + 2);
    EXPECT_EQ(contacts.Take(), (Lines{"Cell TriggerEnter Ball", "Cell TriggerExit Ball"}));
    // It went straight through: a trigger stops nothing.
    EXPECT_NEAR(glm::length(body.velocity()), speed, 1e-3f);
}

std::string PassName(const ::testing::TestParamInfo<Pass>& info) {
    auto hundredths = [](float v) { return std::to_string(std::lround(v * 100)); };
    return "speed" + std::to_string(std::lround(std::get<0>(info.param))) + "_angle" +
           std::to_string(std::lround(std::get<1>(info.param))) + "_offset" +
           hundredths(std::get<2>(info.param)) + "_phase" + hundredths(std::get<3>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Table, TunnellingTest,
                         ::testing::Combine(::testing::Values(1.0f, 7.0f, 18.0f, 33.0f, 50.0f),
                                            ::testing::Values(0.0f, 30.0f, 55.0f, 75.0f),
                                            ::testing::Values(0.0f, 0.25f, 0.36f),
                                            ::testing::Values(0.0f, 0.37f, 0.81f)),
                         PassName);

}  // namespace
}  // namespace engine::testing_physics
