// The closed-form ball sweeps that keep fast balls from skipping thin volumes.
#include "platform/physics/bullet/queries.h"

#include <cmath>
#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace engine::physics::bullet {
namespace {

// Takes half extents, not full sizes: {0.3, 0.3, 0.025} describes a cell 0.6 wide and high and
// 0.05 thick.
ShapeDesc Box(Vec3 half) {
    ShapeDesc s;
    s.type = ShapeType::Box;
    s.halfExtents = half;
    return s;
}
ShapeDesc Sphere(float radius) {
    ShapeDesc s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    return s;
}
// The height runs from tip to tip, caps included. With radius 0.2 and height 1.0 the tips lie at y
// = ±0.5 and the cap centres at y = ±0.3, which is what the expected values in both tables count
// on.
ShapeDesc Capsule(float radius, float height) {
    ShapeDesc s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    // Axis 1 stands the capsule along y, so the cases at y = 0.45 and y = 0.61 meet the cap and
    // pass over it.
    s.axis = 1;
    return s;
}

struct SweepCase {
    const char* name;
    ShapeDesc shape;
    // Turns the shape about the origin, where the tests place it. A quarter turn about y brings a
    // cell's thin z side to face along x.
    Quat rotation;
    Vec3 from;
    Vec3 to;
    float radius;
    // A fraction of the way from `from` to `to`, not a distance. Head on, the centre starts 1 from
    // the cell's middle and touches at 0.025 + 0.11 = 0.135 from it, so it has covered 0.865 of a
    // path 2 long: 0.4325.
    std::optional<float> time;  // none: no touch
};

// A 0.6 x 0.6 x 0.05 cell and a ball of radius 0.11 unless said otherwise. Times come from the
// distance at which the ball's surface meets the face, edge or corner on its way.
const SweepCase kCases[] = {
    {"FaceHitHead-on",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0, 0, -1},
     {0, 0, 1},
     0.11f,
     (1.0f - 0.135f) / 2.0f},
    {"PassesBesideTheFace",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0.42f, 0, -1},
     {0.42f, 0, 1},
     0.11f,
     std::nullopt},
    {"GrazesAnEdge",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0.35f, 0, -1},
     {0.35f, 0, 1},
     0.11f,
     (1.0f - (0.025f + std::sqrt(0.0121f - 0.0025f))) / 2.0f},
    {"GrazesACorner",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0.35f, 0.35f, -1},
     {0.35f, 0.35f, 1},
     0.11f,
     (1.0f - (0.025f + std::sqrt(0.0121f - 0.005f))) / 2.0f},
    {"MissesARoundedCorner",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0.39f, 0.39f, -1},
     {0.39f, 0.39f, 1},
     0.11f,
     std::nullopt},
    {"StartsInside",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0, 0, 0.1f},
     {0, 0, 1},
     0.11f,
     0.0f},
    {"StopsShort",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0, 0, -1},
     {0, 0, -0.2f},
     0.11f,
     std::nullopt},
    {"MovesAway",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0, 0, 0.2f},
     {0, 0, 1},
     0.11f,
     std::nullopt},
    {"TurnedCell",
     Box({0.3f, 0.3f, 0.025f}),
     glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)),
     {-1, 0, 0},
     {1, 0, 0},
     0.11f,
     (1.0f - 0.135f) / 2.0f},
    {"Sphere", Sphere(0.5f), Quat(1, 0, 0, 0), {-2, 0, 0}, {2, 0, 0}, 0.11f, (2.0f - 0.61f) / 4.0f},
    {"CapsuleSide", Capsule(0.2f, 1.0f), Quat(1, 0, 0, 0), {-1, 0, 0}, {1, 0, 0}, 0.1f, 0.35f},
    {"CapsuleCap",
     Capsule(0.2f, 1.0f),
     Quat(1, 0, 0, 0),
     {-1, 0.45f, 0},
     {1, 0.45f, 0},
     0.1f,
     (1.0f - std::sqrt(0.09f - 0.0225f)) / 2.0f},
    {"CapsuleAbove",
     Capsule(0.2f, 1.0f),
     Quat(1, 0, 0, 0),
     {-1, 0.61f, 0},
     {1, 0.61f, 0},
     0.1f,
     std::nullopt},
};

class SweepSphereTest : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepSphereTest, FirstTouch) {
    const SweepCase& c = GetParam();
    const auto touch = SweepSphere(c.from, c.to, c.radius, c.shape, {Vec3(0.0f), c.rotation});
    // Must stop the test on a mismatch, since the expected time is dereferenced below whenever
    // there is a touch.
    ASSERT_EQ(touch.has_value(), c.time.has_value());
    if (touch) {
        EXPECT_NEAR(touch->time, *c.time, 1e-4f);
        // At the first touch the ball's centre is one radius out along the normal from the point.
        const Vec3 centre = c.from + (c.to - c.from) * touch->time;
        // A sweep that starts in overlap reports time 0 with its centre nearer than one radius:
        // StartsInside begins 0.075 from the face with a radius of 0.11. The distance and
        // direction checks hold only for a touch made on the way.
        if (touch->time > 0.0f) {
            EXPECT_NEAR(glm::length(centre - touch->point), c.radius, 1e-4f);
            // A dot product of 1 means the normal points out of the shape towards the ball; a
            // reversed one would give -1.
            EXPECT_NEAR(glm::dot(touch->normal, glm::normalize(centre - touch->point)), 1.0f,
                        1e-4f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SweepSphereTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SweepCase>& param) {
                             std::string name = param.param.name;
                             // GoogleTest allows no hyphen in a parameter name, so
                             // "FaceHitHead-on" runs as "FaceHitHeadon". Names must still differ
                             // once hyphens are gone.
                             std::erase(name, '-');
                             return name;
                         });

struct RayCase {
    const char* name;
    ShapeDesc shape;
    Quat rotation;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    // Length along the ray, which equals the ray parameter because each direction in the table has
    // unit length.
    std::optional<float> distance;  // none: no hit
    // Compared only on a hit, so the cases that miss leave it empty.
    Vec3 normal;
};

// A ray starting inside a shape reports no hit, whereas a sweep starting in overlap reports time
// 0. For a box, the last slab entered decides: BoxSlanted crosses z = -1 first, then x = -1 after
// moving 2 along both axes, giving a distance of sqrt(8) and a normal along -x.
const RayCase kRays[] = {
    {"BoxFace",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0.1f, 0.2f, -2},
     {0, 0, 1},
     10,
     2.0f - 0.025f,
     {0, 0, -1}},
    {"BoxFromAbove",
     Box({1, 0.5f, 1}),
     Quat(1, 0, 0, 0),
     {0.5f, 3, 0},
     {0, -1, 0},
     10,
     2.5f,
     {0, 1, 0}},
    {"BoxSlanted",
     Box({1, 1, 1}),
     Quat(1, 0, 0, 0),
     {-3, 0, -2},
     glm::normalize(Vec3(1, 0, 1)),
     10,
     std::sqrt(8.0f),
     {-1, 0, 0}},
    {"BoxTooFar",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0, 0, -2},
     {0, 0, 1},
     1.9f,
     std::nullopt,
     {}},
    {"BoxMissed",
     Box({0.3f, 0.3f, 0.025f}),
     Quat(1, 0, 0, 0),
     {0.31f, 0, -2},
     {0, 0, 1},
     10,
     std::nullopt,
     {}},
    {"BoxFromInside",
     Box({0.3f, 0.3f, 0.3f}),
     Quat(1, 0, 0, 0),
     {0, 0, 0},
     {0, 0, 1},
     10,
     std::nullopt,
     {}},
    {"BoxTurned",
     Box({0.3f, 0.3f, 0.025f}),
     glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)),
     {-2, 0, 0},
     {1, 0, 0},
     10,
     2.0f - 0.025f,
     {-1, 0, 0}},
    {"Sphere", Sphere(0.5f), Quat(1, 0, 0, 0), {0, 0, -3}, {0, 0, 1}, 10, 2.5f, {0, 0, -1}},
    {"SphereFromInside",
     Sphere(0.5f),
     Quat(1, 0, 0, 0),
     {0, 0.2f, 0},
     {0, 0, 1},
     10,
     std::nullopt,
     {}},
    {"CapsuleSide",
     Capsule(0.2f, 1.0f),
     Quat(1, 0, 0, 0),
     {-2, 0.25f, 0},
     {1, 0, 0},
     10,
     1.8f,
     {-1, 0, 0}},
    {"CapsuleCap",
     Capsule(0.2f, 1.0f),
     Quat(1, 0, 0, 0),
     {0, 2, 0},
     {0, -1, 0},
     10,
     1.5f,
     {0, 1, 0}},
};

class RayShapeTest : public testing::TestWithParam<RayCase> {};

TEST_P(RayShapeTest, EntryPointAndNormal) {
    const RayCase& c = GetParam();
    const auto hit =
        RayShape(c.origin, c.direction, c.maxDistance, c.shape, {Vec3(0.0f), c.rotation});
    // Ends the test on a mismatch, which keeps the dereference of the expected distance valid.
    ASSERT_EQ(hit.has_value(), c.distance.has_value());
    if (hit) {
        EXPECT_NEAR(hit->distance, *c.distance, 1e-4f);
        EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RayShapeTest, testing::ValuesIn(kRays),
                         [](const testing::TestParamInfo<RayCase>& param) {
                             // Used unchanged, so a name in this table may hold only letters,
                             // digits and underscores, and no two may be alike.
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace engine::physics::bullet
