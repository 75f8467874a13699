// Ray casts as the trajectory preview and the pointer use them.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine::testing_physics {
namespace {

class RaycastTest : public ::testing::Test, protected PhysicsFixture {
protected:
    // Along +z: a trigger cell at z = 2, a wall at z = 5, a ball at z = 8, nothing behind.
    RaycastTest() {
        Box("Cell", {0, 0, 2}, {1, 1, 0.1f}, true);
        Box("Wall", {0, 0, 5}, {4, 4, 1}, false);
        SceneObject& ball = Ball("Ball", {0, 0, 8}, 0.5f);
        ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    }

    std::string NameOfHit(Vec3 origin, Vec3 direction, float length) {
        RaycastHit hit;
        return Physics::Raycast(origin, direction, hit, length) ? hit.collider->object().name()
                                                                : "nothing";
    }
};

TEST_F(RaycastTest, NearestHitWithPointNormalAndDistance) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.2f, 0.1f, 0}, {0, 0, 3}, hit, 100));
    EXPECT_EQ(hit.collider->object().name(), "Cell");
    EXPECT_NEAR(hit.distance, 1.95f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 1.95f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);

    // From the far side, at an angle, onto the ball's body.
    const Vec3 down = glm::normalize(Vec3(0, -1, -1));
    ASSERT_TRUE(Physics::Raycast({0, 3, 11}, down, hit, 100));
    EXPECT_EQ(hit.collider->object().name(), "Ball");
    EXPECT_NEAR(glm::length(hit.point - Vec3(0, 0, 8)), 0.5f, 1e-3f);
    EXPECT_NEAR(glm::dot(hit.normal, -down), 1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), hit.collider->GetComponent<Rigidbody>());
    EXPECT_EQ(&hit.transform(), &hit.collider->transform());
}

TEST_F(RaycastTest, LengthTriggersAndStartingInside) {
    struct Case {
        const char* name;
        Vec3 origin;
        float length;
        bool hitTriggers;
        const char* expected;
    };
    const Case cases[] = {
        {"short of the cell", {0, 0, 0}, 1.9f, true, "nothing"},
        {"just reaching the cell", {0, 0, 0}, 1.96f, true, "Cell"},
        {"triggers off: through the cell", {0, 0, 0}, 100, false, "Wall"},
        {"inside the cell", {0, 0, 2}, 100, true, "Wall"},
        {"inside the wall", {0, 0, 5}, 100, true, "Ball"},
        {"inside the ball", {0, 0, 8}, 100, true, "nothing"},
        {"unbounded", {0, 0, 0}, std::numeric_limits<float>::infinity(), true, "Cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics::SetQueriesHitTriggers(c.hitTriggers);
        EXPECT_EQ(NameOfHit(c.origin, {0, 0, 1}, c.length), c.expected);
    }
    Physics::SetQueriesHitTriggers(true);
    EXPECT_TRUE(Physics::queriesHitTriggers());
}

// A ball's sphere cast along its path: it meets what a ray through its centre would miss, reports
// how far its centre went, and passes what it already touches where it starts.
TEST_F(RaycastTest, SphereCastsMeetWhatTheBallWouldTouch) {
    RaycastHit hit;
    // Beside the cell by 0.6: a ray passes it, a sphere of 0.15 grazes it.
    EXPECT_EQ(NameOfHit({0.6f, 0, 0}, {0, 0, 1}, 100), "Wall");
    ASSERT_TRUE(Physics::SphereCast({0.6f, 0, 0}, 0.15f, {0, 0, 2}, hit, 100));
    EXPECT_EQ(hit.collider->object().name(), "Cell");
    EXPECT_NEAR(hit.point.x, 0.5f, 1e-3f) << "on the cell's edge";
    EXPECT_GT(hit.distance, 1.8f);
    EXPECT_LT(hit.distance, 1.95f);
    // Head on: the centre stops a radius short of the face.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 1.95f - 0.25f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 1.95f, 1e-4f);
    // Starting in touch with the cell: on to the wall.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 1.8f}, 0.25f, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->object().name(), "Wall");
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, hit, 1.5f)) << "too short";
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.0f, {0, 0, 1}, hit, 100)) << "no radius";
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->object().name(), "Wall");
    Physics::SetQueriesHitTriggers(true);
}

TEST_F(RaycastTest, MeaninglessRaysHitNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vec3 origin;
        Vec3 direction;
        float length;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 100},   {{0, 0, 0}, {0, 0, 1}, 0},
        {{0, 0, 0}, {0, 0, 1}, -5},    {{0, 0, 0}, {0, 0, 1}, nan},
        {{0, 0, 0}, {nan, 0, 1}, 100}, {{0, 0, 0}, {0, inf, 1}, 100},
        {{nan, 0, 0}, {0, 0, 1}, 100}, {{0, 0, -inf}, {0, 0, 1}, 100},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        hit.distance = 42;
        EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, hit, c.length));
        EXPECT_EQ(hit.distance, 42);  // untouched
    }
}

// Rays see the scene as it stands, not as of the last step: what moved, turned off or came new
// since then counts at once.
TEST_F(RaycastTest, SeesChangesMadeSinceTheLastStep) {
    RunSteps(1);
    world.Find("Cell")->transform().SetPosition({0, 0, 6.5f});
    EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "Wall");
    world.Find("Wall")->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "Cell");
    SceneObject& added = Box("New", {0, 0, 1}, {1, 1, 1}, false);
    EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "New");
    added.GetComponent<BoxCollider>()->SetCenter({0, 5, 0});
    EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "Cell");
    added.GetComponent<BoxCollider>()->SetSize({1, 11, 1});
    EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "New");

    // A child collider of a body is hit as itself, and knows its body.
    SceneObject& holder = world.CreateObject("Holder");
    holder.transform().SetPosition({3, 0, 0});
    Rigidbody& body = holder.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    Box("Hand", {3, 0, 0.5f}, {0.2f, 0.2f, 0.2f}, false, &holder.transform());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->object().name(), "Hand");
    EXPECT_EQ(hit.rigidbody(), &body);
}

// A burst of rays brings the world up to date once: what moves during it is seen once it ends.
TEST_F(RaycastTest, ABurstSeesTheSceneAsAtItsFirstRay) {
    world.Find("Cell")->transform().SetPosition({0, 0, 6.5f});
    {
        RayBurst burst;
        EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "Wall");
        world.Find("Wall")->transform().SetPosition({0, 0, 20});
        EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "Wall");
        {
            RayBurst inner;
            EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "Wall");
        }
        EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "Wall");
    }
    EXPECT_EQ(NameOfHit({0, 0, 0}, {0, 0, 1}, 100), "Cell");
}

// A burst told the box its casts go through answers every cast as it would be answered without
// it, those that leave the box included, and knows of colliders gone while it is open.
TEST_F(RaycastTest, ABurstOverARegionAnswersAsWithoutOne) {
    struct Cast {
        Vec3 origin;
        Vec3 direction;
        float length;
        float radius;  // 0: a ray
    };
    // All but the last two stay within the box of the burst below.
    const Cast casts[] = {
        {{0, 0, 0}, {0, 0, 1}, 8.5f, 0},      {{0.2f, 0.1f, 0}, {0, 0, 1}, 3, 0},
        {{0.6f, 0, 0}, {0, 0, 1}, 7, 0.15f},  {{0, 0, 1.8f}, {0, 0, 1}, 6, 0.25f},
        {{0, 0.5f, 8.5f}, {0, -1, -2}, 2, 0}, {{0.45f, 0, 0}, {0.05f, 0, 1}, 8, 0.1f},
        {{0, 0, 6.5f}, {0, 0, 1}, 0.9f, 0},   {{0, 0, -1}, {0, 0, 1}, 0.5f, 0},
        {{0, 3, 11}, {0, -1, -1}, 100, 0},    {{0, 0, 0}, {0, 0, 1}, 100, 0.25f},
    };
    auto answer = [](const Cast& c) {
        RaycastHit hit;
        const bool found = c.radius > 0
                               ? Physics::SphereCast(c.origin, c.radius, c.direction, hit, c.length)
                               : Physics::Raycast(c.origin, c.direction, hit, c.length);
        return found ? hit.collider->object().name() + " " + std::to_string(hit.distance)
                     : std::string("nothing");
    };
    std::vector<std::string> alone;
    for (const Cast& c : casts) {
        alone.push_back(answer(c));
    }
    {
        RayBurst burst({-1, -1, -1}, {1, 1, 9});
        for (std::size_t i = 0; i < std::size(casts); ++i) {
            EXPECT_EQ(answer(casts[i]), alone[i]) << "cast " << i;
        }
        // The wall goes while the burst is still open.
        Destroy(*world.Find("Wall"));
        RunSteps(1);
        EXPECT_EQ(NameOfHit({0, 0, 3}, {0, 0, 1}, 5.5f), "Ball");
    }
}

TEST(RaycastWithoutPhysics, HitsNothingAndSettingsReadAsDefaults) {
    World world;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(Physics::gravity(), Vec3(0, -11.8f, 0));
    EXPECT_TRUE(Physics::queriesHitTriggers());
}

}  // namespace
}  // namespace engine::testing_physics
