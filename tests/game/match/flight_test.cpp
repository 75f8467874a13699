/*
 * Checks the arithmetic that turns a drag into a shot, with no scene or physics world behind it.
 * One table compares launch forces with worked values for each variant, and a short test pins the
 * drags at which a kick commits. The aiming tests go the other way: they solve for the drag that
 * reaches a target, step the flight from that drag and measure how near it passes. Targets that
 * cannot be reached must raise an error.
 */
#include "game/match/flight.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The force is compared only when launches is true, so rows that launch nothing leave it empty.
struct ForceCase {
    ShotVariant variant;
    engine::Vec2 drag;
    bool launches;
    engine::Vec3 force;
};

class LaunchForceTable : public testing::TestWithParam<ForceCase> {};

TEST_P(LaunchForceTable, FollowsTheDrag) {
    const ForceCase& c = GetParam();
    // The last argument multiplies the drag. A Throw drag of (13, 80) gives (13 - 3) * 3 = 30
    // sideways, (80 - 40) * 3 = 120 in height and 80 * 5 * 3 = 1200 in depth.
    const std::optional<engine::Vec3> force = LaunchForce(c.variant, engine::Vec3(c.drag, 0), 3.0f);
    ASSERT_EQ(force.has_value(), c.launches);
    if (force) {
        EXPECT_NEAR(force->x, c.force.x, 1e-3);
        EXPECT_NEAR(force->y, c.force.y, 1e-3);
        EXPECT_NEAR(force->z, c.force.z, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, LaunchForceTable,
    testing::Values(
        // Football: the vertical drag gives height and depth alike; 150 or less launches nothing.
        ForceCase{ShotVariant::Football, {20, 151}, true, {60, 453, 453}},
        ForceCase{ShotVariant::Football, {20, 150}, false, {}},
        ForceCase{ShotVariant::Football, {0, -300}, false, {}},
        // Soccer: 15 pixels off the height, depth factor 3.5 up to 130 and 2 above.
        ForceCase{ShotVariant::Soccer, {-10, 100}, true, {-30, 255, 1050}},
        ForceCase{ShotVariant::Soccer, {0, 200}, true, {0, 555, 1200}},
        ForceCase{ShotVariant::Soccer, {0, 130}, true, {0, 345, 1365}},
        ForceCase{ShotVariant::Soccer, {0, 50}, false, {}},
        // Throw: shifted by 3 and 40 pixels, depth factor 5 up to 110 and 3 above.
        ForceCase{ShotVariant::Throw, {13, 80}, true, {30, 120, 1200}},
        ForceCase{ShotVariant::Throw, {3, 200}, true, {0, 480, 1800}},
        ForceCase{ShotVariant::Throw, {3, 110}, true, {0, 210, 1650}}));

TEST(LaunchCommit, ThresholdsAreExclusive) {
    EXPECT_FALSE(CommitsKick(ShotVariant::Football, 150));
    EXPECT_TRUE(CommitsKick(ShotVariant::Football, 150.5f));
    EXPECT_FALSE(CommitsKick(ShotVariant::Soccer, 50));
    EXPECT_TRUE(CommitsKick(ShotVariant::Soccer, 51));
    EXPECT_FALSE(CommitsKick(ShotVariant::Throw, -400));
    EXPECT_FALSE(CommitsKick(ShotVariant::Throw, 0));
    EXPECT_TRUE(CommitsKick(ShotVariant::Throw, 1));
}

// The name becomes the suffix of the generated test, so it must be unique in the table and hold
// only letters, digits or underscores.
struct AimCase {
    const char* name;
    ShotVariant variant;
    float mass;
    engine::Vec3 start;
    engine::Vec3 target;
};

class SolveDragTable : public testing::TestWithParam<AimCase> {};

// The drag found sends the stepped flight through the target, seen point by point.
TEST_P(SolveDragTable, SteppedFlightPassesThroughTheTarget) {
    const AimCase& c = GetParam();
    LaunchSetup setup;
    setup.variant = c.variant;
    setup.mass = c.mass;
    setup.start = c.start;
    const AimResult aim = SolveDrag(setup, c.target);
    // A solution counts only if releasing that drag would really shoot.
    EXPECT_TRUE(CommitsKick(c.variant, aim.drag.y));

    std::vector<engine::Vec3> points;
    StepFlight(setup, *LaunchVelocity(setup, aim.drag), 400, points);
    float nearest = INFINITY;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const engine::Vec3 a = points[i - 1];
        const engine::Vec3 b = points[i];
        // Share is the point of the segment from a to b closest to the target, clamped to its
        // ends. With a at the origin, b at (0, 0, 0.2) and the target at (0, 0.1, 0.05) it is 0.01
        // / 0.04 = 0.25, and the distance is 0.1. Measuring to the points alone would overstate
        // the miss whenever a step jumps past the target.
        const float share =
            glm::clamp(glm::dot(c.target - a, b - a) / glm::dot(b - a, b - a), 0.f, 1.f);
        nearest = std::min(nearest, glm::length(a + (b - a) * share - c.target));
    }
    EXPECT_LT(nearest, 0.003f) << "drag " << aim.drag.x << ", " << aim.drag.y;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SolveDragTable,
    testing::Values(
        AimCase{"FootballLowLeft", ShotVariant::Football, 2.5f, {0, 0.2f, 0}, {-1.5f, 1.0f, 9}},
        AimCase{"FootballHighRight", ShotVariant::Football, 2.5f, {0, 0.2f, 0}, {1.5f, 4.0f, 9}},
        AimCase{"SoccerNear", ShotVariant::Soccer, 1.0f, {0, 0.1f, 0}, {0.5f, 1.5f, 8}},
        AimCase{"SoccerFar", ShotVariant::Soccer, 2.0f, {1, 0.1f, 2}, {-1, 3.5f, 16}},
        AimCase{"ThrowLow", ShotVariant::Throw, 1.0f, {0, 1.2f, 0}, {-1.2f, 1.0f, 7}},
        AimCase{"ThrowHigh", ShotVariant::Throw, 1.0f, {0, 1.2f, 0}, {1.2f, 3.4f, 7}}),
    [](const testing::TestParamInfo<AimCase>& param) { return std::string(param.param.name); });

TEST(SolveDrag, SaysWhyATargetCannotBeReached) {
    LaunchSetup setup;
    setup.start = {0, 0, 5};
    EXPECT_THROW(SolveDrag(setup, {0, 1, 2}), engine::Error);  // behind the ball
    // A football shot climbs no higher than it travels: a cell above that line is out of reach.
    setup.start = {0, 0, 0};
    // The message is checked as well as the type, hence the try block; FAIL ends the test if
    // nothing is thrown.
    try {
        SolveDrag(setup, {0, 6, 4});
        FAIL();
    } catch (const engine::Error& error) {
        EXPECT_NE(std::string(error.what()).find("no drag"), std::string::npos) << error.what();
    }
}

}  // namespace
