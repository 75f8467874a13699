// How bodies move: forces, gravity, kinematic switching, write-back. The motion contract is the
// same on both backends, so these run on each.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/physics/null/null_backend.h"

#include "physics_fixture.h"

namespace engine::testing_physics {
namespace {

using physics::Backend;

struct OnBullet {
    static std::unique_ptr<Backend> Make() { return physics::MakeBulletBackend(); }
};
struct OnNull {
    static std::unique_ptr<Backend> Make() { return physics::MakeNullBackend(); }
};

template <class B>
class MotionTest : public ::testing::Test {
protected:
    MotionTest() : scene(B::Make()) {}

    // A body far from everything, so that only the rules of motion act on it.
    Rigidbody& FreeBall(float mass = 1.0f) {
        SceneObject& ball = scene.Ball("Ball", {10.0f * static_cast<float>(balls_++), 100, 0});
        auto& body = *ball.GetComponent<Rigidbody>();
        body.SetMass(mass);
        return body;
    }

    PhysicsFixture scene;

private:
    int balls_ = 0;
};

using Backends = ::testing::Types<OnBullet, OnNull>;
TYPED_TEST_SUITE(MotionTest, Backends);

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The launch the shooters make: a continuous force, added from game code between steps, acts over
// exactly one step; gravity then bends the flight step by step (semi-implicit Euler, no damping).
TYPED_TEST(MotionTest, ContinuousForceActsOverOneStepThenGravityAlone) {
    Rigidbody& body = this->FreeBall(0.5f);
    this->scene.RunSteps(1);
    const Vec3 start = body.transform().position();
    const Vec3 force(3.0f * 20.0f, 453.0f, 453.0f);
    body.AddForce(force);

    const float dt = Time::kFixedDeltaTime;
    const Vec3 g = Physics::gravity();
    const Vec3 launch = body.velocity() + force / 0.5f * dt;
    this->scene.RunSteps(1);
    ExpectNear(body.velocity(), launch + g * dt);

    const int n = 30;
    this->scene.RunSteps(n - 1);
    const float steps = static_cast<float>(n);
    ExpectNear(body.velocity(), launch + g * (dt * steps), 1e-3f);
    const Vec3 expected = start + launch * (dt * steps) + g * (dt * dt * steps * (steps + 1) / 2);
    ExpectNear(body.transform().position(), expected, 1e-3f);
}

TYPED_TEST(MotionTest, ForceModesChangeVelocityOnceAtTheNextStep) {
    struct Case {
        ForceMode mode;
        Vec3 push;
        float mass;
        Vec3 change;
    };
    const float dt = Time::kFixedDeltaTime;
    const Case cases[] = {
        {ForceMode::Force, {10, 0, 0}, 2.0f, {10 / 2.0f * dt, 0, 0}},
        {ForceMode::Acceleration, {10, 0, 0}, 2.0f, {10 * dt, 0, 0}},
        {ForceMode::Impulse, {0, 0, 3}, 1.5f, {0, 0, 2}},
        {ForceMode::VelocityChange, {0, 4, 0}, 7.0f, {0, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody& body = this->FreeBall(c.mass);
        body.SetUseGravity(false);
        this->scene.RunSteps(1);
        body.AddForce(c.push, c.mode);
        body.AddForce(c.push, c.mode);           // forces added before a step add up
        EXPECT_EQ(body.velocity(), Vec3(0.0f));  // nothing happens before the step
        this->scene.RunSteps(1);
        ExpectNear(body.velocity(), c.change * 2.0f);
        this->scene.RunSteps(3);
        ExpectNear(body.velocity(), c.change * 2.0f);
    }
}

TYPED_TEST(MotionTest, GravityIsSettableAndSwitchablePerBody) {
    EXPECT_EQ(Physics::gravity(), Vec3(0.0f, -11.8f, 0.0f));
    Rigidbody& falling = this->FreeBall();
    Rigidbody& floating = this->FreeBall();
    floating.SetUseGravity(false);
    Physics::SetGravity({0.0f, -5.0f, 1.0f});
    this->scene.RunSteps(10);
    ExpectNear(falling.velocity(), Vec3(0.0f, -5.0f, 1.0f) * 0.2f);
    EXPECT_EQ(floating.velocity(), Vec3(0.0f));
    EXPECT_EQ(floating.transform().position(), Vec3(10, 100, 0));
}

// The throw ball: held kinematically at a moving point, then let go and pushed in the same frame.
TYPED_TEST(MotionTest, KinematicBodyFollowsItsTransformAndCanBeLetGoAnyTime) {
    Rigidbody& body = this->FreeBall();
    body.SetIsKinematic(true);
    body.AddForce({0, 1000, 0});  // ignored while kinematic
    for (int i = 0; i < 5; ++i) {
        body.transform().SetPosition({0.1f * static_cast<float>(i), 90, 0});
        this->scene.RunSteps(1);
        ExpectNear(body.transform().position(), {0.1f * static_cast<float>(i), 90, 0});
        EXPECT_EQ(body.velocity(), Vec3(0.0f));
    }
    body.SetIsKinematic(false);
    body.AddForce({0, 0, 1}, ForceMode::VelocityChange);
    this->scene.RunSteps(1);
    ExpectNear(body.velocity(), {0, -11.8f * Time::kFixedDeltaTime, 1});
    // Stopped again mid-flight: it stays where it was caught.
    this->scene.RunSteps(5);
    body.SetIsKinematic(true);
    const Vec3 caught = body.transform().position();
    this->scene.RunSteps(5);
    EXPECT_EQ(body.transform().position(), caught);
}

TYPED_TEST(MotionTest, MovingADynamicBodyByItsTransformTeleportsIt) {
    Rigidbody& body = this->FreeBall();
    body.SetUseGravity(false);
    body.SetVelocity({1, 0, 0});
    this->scene.RunSteps(2);
    body.transform().SetPosition({-5, 50, 0});
    this->scene.RunSteps(1);
    ExpectNear(body.transform().position(), {-5 + Time::kFixedDeltaTime, 50, 0});
    ExpectNear(body.velocity(), {1, 0, 0});
}

// NaN or infinity must never reach the simulation: one poisoned body would poison its neighbours.
TYPED_TEST(MotionTest, NonFiniteInputIsRefusedWithAWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Rigidbody& body = this->FreeBall(2.0f);
    body.SetUseGravity(false);
    for (Vec3 bad : {Vec3(nan, 0, 0), Vec3(0, inf, 0), Vec3(0, 0, -inf)}) {
        LogCapture log;
        body.AddForce(bad);
        body.AddForce(bad, ForceMode::Impulse);
        body.SetVelocity(bad);
        EXPECT_EQ(log.Count(LogLevel::Warning, "not finite"), 3u);
    }
    {
        LogCapture log;
        body.SetMass(0.0f);
        body.SetMass(-1.0f);
        body.SetMass(nan);
        EXPECT_EQ(log.Count(LogLevel::Warning, "mass"), 3u);
        Physics::SetGravity({nan, 0, 0});
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "gravity"));
    }
    EXPECT_EQ(body.mass(), 2.0f);
    body.AddForce({4, 0, 0}, ForceMode::Impulse);
    this->scene.RunSteps(3);
    ExpectNear(body.velocity(), {2, 0, 0});
    EXPECT_TRUE(std::isfinite(body.transform().position().x));
    EXPECT_EQ(Physics::gravity(), Vec3(0.0f, -11.8f, 0.0f));
}

// A body on an inactive object stops taking part and takes up where it was when active again.
TYPED_TEST(MotionTest, BodiesComeAndGoWithTheirObjects) {
    Rigidbody& body = this->FreeBall();
    this->scene.RunSteps(3);
    body.object().SetActive(false);
    const Vec3 parked = body.transform().position();
    this->scene.RunSteps(3);
    EXPECT_EQ(body.transform().position(), parked);
    body.object().SetActive(true);
    this->scene.RunSteps(1);
    EXPECT_LT(body.transform().position().y, parked.y);

    // Added mid-frame and destroyed mid-frame, with a step between.
    SceneObject& late = this->scene.Ball("Late", {3, 100, 0});
    this->scene.RunSteps(2);
    EXPECT_LT(late.transform().position().y, 100.0f);
    Destroy(late);
    Destroy(*body.object().GetComponent<SphereCollider>());
    this->scene.RunSteps(2);
    EXPECT_LT(body.transform().position().y, parked.y);
}

}  // namespace
}  // namespace engine::testing_physics
