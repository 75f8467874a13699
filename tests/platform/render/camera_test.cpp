/*
 * Checks how a camera maps between world, viewport and screen coordinates, and which camera counts
 * as the main one. Screen points lie in a 1080 x 1920 space with y growing upward, and their z is
 * the distance in front of the camera. Conversions are compared first with values worked out by
 * hand and then as round trips from arbitrary poses. The last test changes tags, enabled flags and
 * active objects and repeats the static lookup.
 */
#include "platform/render/camera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// Belongs to half of the 60 degree vertical field of view that MakeCamera uses by default: 10
// units ahead, the top edge is 10 x 0.577 = 5.77 above the axis and the right edge 5.77 x 0.5625 =
// 3.25 beside it.
constexpr float kTan30 = 0.57735027f;
constexpr float kAspect = 1080.0f / 1920.0f;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Statics::ResetAll(); }

    // Each call adds a new object to the same world, which owns it, so cameras from earlier calls
    // stay present for the rest of a test unless it destroys them.
    Camera& MakeCamera(Vec3 position, Vec3 eulerDegrees, float fieldOfView = 60) {
        SceneObject& object = world.CreateObject("Camera");
        object.transform().SetPosition(position);
        object.transform().SetEulerAngles(eulerDegrees);
        Camera& camera = object.AddComponent<Camera>();
        camera.fieldOfView = fieldOfView;
        return camera;
    }

    World world;
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The frustum's edges land on the screen's edges, the right-hand side of the camera on the right of
// the screen, and the third coordinate is the distance in front.
TEST_F(CameraTest, WorldPointsLandWhereTheFrustumPutsThem) {
    struct Case {
        const char* what;
        Vec3 position, euler;
        Rect rect;
        Vec3 world;
        Vec3 screen;
    };
    const Rect full{0, 0, 1, 1};
    // In the quarter viewport case x runs from 540 to 1080 and y from 0 to 960, so a point on the
    // axis lands at (810, 480).
    const Case cases[] = {
        {"ahead: the centre", {0, 0, 0}, {0, 0, 0}, full, {0, 0, 10}, {540, 960, 10}},
        {"top edge", {0, 0, 0}, {0, 0, 0}, full, {0, 10 * kTan30, 10}, {540, 1920, 10}},
        {"right edge is +x",
         {0, 0, 0},
         {0, 0, 0},
         full,
         {10 * kTan30 * kAspect, 0, 10},
         {1080, 960, 10}},
        {"lower left corner",
         {0, 0, 0},
         {0, 0, 0},
         full,
         {-4 * kTan30 * kAspect, -4 * kTan30, 4},
         {0, 0, 4}},
        {"behind: negative distance", {0, 0, 0}, {0, 0, 0}, full, {0, 0, -5}, {540, 960, -5}},
        {"moved camera", {3, 2, -7}, {0, 0, 0}, full, {3, 2 + 10 * kTan30, 3}, {540, 1920, 10}},
        {"turned right: looks along +x, right is -z",
         {0, 0, 0},
         {0, 90, 0},
         full,
         {10, 0, -10 * kTan30 * kAspect},
         {1080, 960, 10}},
        {"pitched down 90: looks along -y", {0, 5, 0}, {90, 0, 0}, full, {0, 0, 0}, {540, 960, 5}},
        {"viewport in the lower right quarter",
         {0, 0, 0},
         {0, 0, 0},
         {0.5f, 0, 0.5f, 0.5f},
         {0, 0, 10},
         {810, 480, 10}},
    };
    for (const Case& c : cases) {
        Camera& camera = MakeCamera(c.position, c.euler);
        camera.rect = c.rect;
        ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, 0.05f, c.what);
        ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world, 1e-3f, c.what);
    }
}

TEST_F(CameraTest, RaysAndPointsRoundTrip) {
    struct Pose {
        Vec3 position, euler;
        float fieldOfView;
    };
    const Pose poses[] = {{{0, 1.5f, -8}, {12, 0, 0}, 60},
                          {{4, 3, 2}, {30, -135, 0}, 40},
                          {{0, 20, 0}, {89, 10, 5}, 75}};
    const Vec3 points[] = {{0, 0, 0}, {1.2f, 0.3f, 4}, {-3, 2, 9}, {0.5f, -1, 1}};
    for (const Pose& pose : poses) {
        Camera& camera = MakeCamera(pose.position, pose.euler, pose.fieldOfView);
        const Vec3 forward = camera.transform().forward();
        for (const Vec3& point : points) {
            const Vec3 screen = camera.WorldToScreenPoint(point);
            if (screen.z <= camera.nearClipPlane) {
                continue;  // not in front of this camera
            }
            ExpectNear(camera.ScreenToWorldPoint(screen), point, 2e-3f, "screen and back");
            ExpectNear(camera.ViewportToWorldPoint(camera.WorldToViewportPoint(point)), point,
                       2e-3f, "viewport and back");

            const Ray ray = camera.ScreenPointToRay(screen);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // The distance is measured along forward, not along the ray: for a pixel off the axis
            // the ray's origin is farther than nearClipPlane from the camera.
            EXPECT_NEAR(glm::dot(ray.origin - pose.position, forward), camera.nearClipPlane, 1e-4f)
                << "the ray starts on the near plane";
            const Vec3 toPoint = point - ray.origin;
            // With a unit direction this dot product is the distance to the ray's closest
            // approach, so the length checked below is the perpendicular miss.
            const float along = glm::dot(toPoint, ray.direction);
            EXPECT_GT(along, 0.0f);
            EXPECT_LT(glm::length(ray.GetPoint(along) - point), 2e-3f)
                << "the ray passes through the point";
        }
    }
}

TEST_F(CameraTest, ViewportAndScreenPointsConvert) {
    Camera& camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    // Covers x from 270 to 810 and y from 960 to 1440 of the 1080 x 1920 screen, so the aspect is
    // 540 / 480 = 1.125 and not that of the whole screen.
    camera.rect = {0.25f, 0.5f, 0.5f, 0.25f};
    ExpectNear(camera.ViewportToScreenPoint({0, 0, 3}), {270, 960, 3}, 1e-3f, "lower left");
    ExpectNear(camera.ViewportToScreenPoint({1, 1, 3}), {810, 1440, 3}, 1e-3f, "upper right");
    ExpectNear(camera.ScreenToViewportPoint({540, 1200, 3}), {0.5f, 0.5f, 3}, 1e-5f, "centre");
    EXPECT_NEAR(camera.aspect(), 540.0f / 480.0f, 1e-5f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& untagged = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), nullptr);

    Camera& first = MakeCamera({0, 0, 0}, {0, 0, 0});
    first.object().SetTag("MainCamera");
    Camera& second = MakeCamera({0, 0, 0}, {0, 0, 0});
    second.object().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &first);

    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    second.object().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    first.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &first);

    // The check follows a whole frame after Destroy. The untagged camera is still enabled and
    // second is still tagged but inactive, so neither may be returned.
    world.Destroy(first.object());
    world.RunFrame();
    EXPECT_EQ(Camera::main(), nullptr);
    (void)untagged;
}

}  // namespace
}  // namespace engine
