// Trigger and collision hooks: who hears of a contact, when it begins and ends, and that the scene
// may change under the physics world at any moment, from its own callbacks included.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/core/log.h"

#include "physics_fixture.h"

namespace engine::testing_physics {
namespace {

class ContactsTest : public ::testing::Test, protected PhysicsFixture {};

// A ball falls through a trigger volume: both objects hear of the ball entering and leaving, each
// with the other collider.
TEST_F(ContactsTest, TriggerEnterAndExitReachBothObjects) {
    SceneObject& ball = Ball("Ball", {0, 1, 0});
    SceneObject& cell = Box("Cell", {0, 0, 0}, {1, 0.2f, 1}, true);
    cell.SetTag("Cell");
    Recorder& ballLog = Record(ball);
    Record(cell);
    RunSteps(20);
    EXPECT_EQ(contacts.Take(), (Lines{"Ball TriggerEnter Cell", "Cell TriggerEnter Ball"}));
    RunSteps(10);
    EXPECT_EQ(contacts.Take(), (Lines{"Ball TriggerExit Cell", "Cell TriggerExit Ball"}));
    EXPECT_EQ(ballLog.otherTags, (std::vector<std::string>{"Cell", "Cell"}));
}

// A fast ball that grazes two volumes within one step enters them in the order it met them, not in
// the order the volumes were made: the one made first lies farther along its path.
TEST_F(ContactsTest, VolumesMetWithinOneStepAreEnteredInTheOrderMet) {
    SceneObject& far = Box("Far", {0.6f, 0, 0.9f}, {1, 1, 0.2f}, true);
    SceneObject& near = Box("Near", {-0.6f, 0, 0.5f}, {1, 1, 0.2f}, true);
    SceneObject& ball = Ball("Ball", {0, 0, 0});
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    Record(far);
    Record(near);
    RunSteps(1);
    // 1.5 m in the next step: past both near faces, 0.4 m apart along the path.
    ball.GetComponent<Rigidbody>()->SetVelocity({0, 0, 75});
    RunSteps(1);
    EXPECT_EQ(contacts.Take(), (Lines{"Near TriggerEnter Ball", "Far TriggerEnter Ball"}));
}

// A collider on a child belongs to the nearest body above it; the body's object hears of the
// child's contacts too.
TEST_F(ContactsTest, ChildColliderReportsToItsOwnObjectAndToTheBodyObject) {
    SceneObject& man = world.CreateObject("Man");
    man.AddComponent<Rigidbody>().SetIsKinematic(true);
    SceneObject& foot = Box("Foot", {0.5f, 0, 0}, {0.2f, 0.2f, 0.2f}, true, &man.transform());
    foot.SetTag("FootRight");
    SceneObject& ball = Ball("Ball", {3, 0, 0});
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    Record(man);
    Record(foot);
    Recorder& ballLog = Record(ball);
    RunSteps(2);
    EXPECT_TRUE(contacts.Take().empty());

    // The animation swings the foot into the ball.
    foot.transform().SetLocalPosition({2.8f, 0, 0});
    RunSteps(1);
    EXPECT_EQ(contacts.Take(),
              (Lines{"Foot TriggerEnter Ball", "Man TriggerEnter Ball", "Ball TriggerEnter Foot"}));
    EXPECT_EQ(ballLog.otherTags, (std::vector<std::string>{"FootRight"}));
    EXPECT_EQ(foot.GetComponent<BoxCollider>()->attachedRigidbody(), man.GetComponent<Rigidbody>());
}

// A child collider moved elsewhere in the hierarchy belongs to the nearest body above its new place
// from then on, or to none; only that body's object hears of its contacts.
struct MoveCase {
    const char* name;
    bool newParentHasBody;
    Lines heard;
};

class MovedColliderTest : public ::testing::TestWithParam<MoveCase>, protected PhysicsFixture {};

TEST_P(MovedColliderTest, BelongsToTheBodyAboveItsNewPlace) {
    SceneObject& man = world.CreateObject("Man");
    man.AddComponent<Rigidbody>().SetIsKinematic(true);
    SceneObject& other = world.CreateObject("Other");
    other.transform().SetPosition({5, 0, 0});
    if (GetParam().newParentHasBody) {
        other.AddComponent<Rigidbody>().SetIsKinematic(true);
    }
    SceneObject& foot = Box("Foot", {0.5f, 0, 0}, {0.2f, 0.2f, 0.2f}, true, &man.transform());
    SceneObject& ball = Ball("Ball", {0, 3, 0});
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    Record(man);
    Record(other);
    Record(foot);
    RunSteps(2);
    foot.transform().SetParent(&other.transform(), false);
    RunSteps(2);
    EXPECT_TRUE(contacts.Take().empty());

    // Its new parent carries it onto the ball.
    other.transform().SetPosition({-0.5f, 3, 0});
    RunSteps(1);
    EXPECT_EQ(contacts.Take(), GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MovedColliderTest,
    ::testing::Values(
        MoveCase{"UnderAnotherBody", true, {"Foot TriggerEnter Ball", "Other TriggerEnter Ball"}},
        MoveCase{"UnderNoBody", false, {"Foot TriggerEnter Ball"}}),
    [](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

// Which pairs make trigger contacts: at least one trigger and at least one body; kinematic bodies
// count. Each case moves A onto B, which sits still.
struct PairCase {
    const char* name;
    int aBody;  // 0 none, 1 kinematic, 2 dynamic
    bool aTrigger;
    int bBody;
    bool bTrigger;
    bool triggers;
};

class TriggerRuleTest : public ::testing::TestWithParam<PairCase>, protected PhysicsFixture {};

TEST_P(TriggerRuleTest, AtLeastOneTriggerAndOneBody) {
    const PairCase& c = GetParam();
    auto make = [&](const char* name, Vec3 at, int body, bool trigger) -> SceneObject& {
        SceneObject& o = Box(name, at, {0.5f, 0.5f, 0.5f}, trigger);
        if (body > 0) {
            auto& rb = o.AddComponent<Rigidbody>();
            rb.SetIsKinematic(body == 1);
            rb.SetUseGravity(false);
        }
        Record(o);
        return o;
    };
    SceneObject& a = make("A", {5, 0, 0}, c.aBody, c.aTrigger);
    make("B", {0, 0, 0}, c.bBody, c.bTrigger);
    RunSteps(1);
    a.transform().SetPosition({0.2f, 0, 0});
    RunSteps(2);
    const Lines expected = c.triggers ? Lines{"A TriggerEnter B", "B TriggerEnter A"} : Lines{};
    EXPECT_EQ(contacts.Take(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerRuleTest,
    ::testing::Values(PairCase{"StaticTriggerOnStaticSolid", 0, true, 0, false, false},
                      PairCase{"StaticTriggerOnStaticTrigger", 0, true, 0, true, false},
                      PairCase{"KinematicSolidIntoStaticTrigger", 1, false, 0, true, true},
                      PairCase{"KinematicTriggerOntoStaticSolid", 1, true, 0, false, true},
                      PairCase{"KinematicTriggerOntoKinematicSolid", 1, true, 1, false, true},
                      PairCase{"KinematicSolidsTouchSilently", 1, false, 1, false, false},
                      PairCase{"DynamicSolidIntoStaticTrigger", 2, false, 0, true, true},
                      PairCase{"StaticTriggerOntoDynamicSolid", 0, true, 2, false, true}),
    [](const ::testing::TestParamInfo<PairCase>& param) { return std::string(param.param.name); });

TEST_F(ContactsTest, CollisionEnterAndExitWithTheOtherSideAndTheContact) {
    SceneObject& ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, false);
    ground.SetTag("Ground");
    SceneObject& ball = Ball("Ball", {0, 0.5f, 0});
    Recorder& ballLog = Record(ball);
    Recorder& groundLog = Record(ground);
    RunSteps(30);
    EXPECT_EQ(contacts.Take(), (Lines{"Ground CollisionEnter Ball", "Ball CollisionEnter Ground"}));
    // The ball met the ground falling: the ground came up at it.
    EXPECT_GT(ballLog.lastCollision.relativeVelocity.y, 1.0f);
    EXPECT_LT(groundLog.lastCollision.relativeVelocity.y, -1.0f);
    EXPECT_TRUE(ballLog.lastCollision.otherIsGround);
    EXPECT_FALSE(ballLog.lastCollision.otherHasBody);
    EXPECT_TRUE(groundLog.lastCollision.otherHasBody);
    ASSERT_EQ(ballLog.lastCollision.contacts.size(), 1u);
    EXPECT_NEAR(ballLog.lastCollision.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(ballLog.lastCollision.contacts[0].point.y, 0.0f, 0.01f);
    EXPECT_NEAR(groundLog.lastCollision.contacts[0].normal.y, -1.0f, 1e-3f);
    // It rests on the ground.
    EXPECT_NEAR(ball.transform().position().y, 0.11f, 0.01f);

    ball.GetComponent<Rigidbody>()->SetVelocity({0, 5, 0});
    RunSteps(5);
    EXPECT_EQ(contacts.Take(), (Lines{"Ground CollisionExit Ball", "Ball CollisionExit Ground"}));
}

// Fast balls meet solids too: one thrown hard at a thin floor lands on it instead of passing
// through, and one rolling fast along the ground keeps rolling.
TEST_F(ContactsTest, FastBallsNeitherPassThroughSolidsNorStickToThem) {
    struct Case {
        float thickness;
        Vec3 velocity;
        float start;  // height of the ball's centre; 0.11 is resting on the floor
    };
    const Case cases[] = {{0.05f, {0, -30, 0}, 3.0f}, {0.05f, {3, -45, 2}, 3.0f},
                          {1.0f, {0, -50, 0}, 3.0f},  {1.0f, {0, 0, 9}, 0.11f},
                          {0.05f, {0, 0, 12}, 0.11f}, {0.05f, {0, -40, 0}, 0.11f},
                          {0.05f, {5, -45, 0}, 0.11f}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity.y + c.velocity.z + c.start);
        Box("Floor", {x, -c.thickness / 2, 0}, {4, c.thickness, 40}, false);
        SceneObject& ball = Ball("Ball", {x, c.start, 0});
        ball.GetComponent<Rigidbody>()->SetVelocity(c.velocity);
        RunSteps(25);
        const Vec3 at = ball.transform().position();
        EXPECT_NEAR(at.y, 0.11f, 0.02f);
        EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().y, 0.0f, 0.3f);
        if (c.velocity.y == 0) {
            EXPECT_GT(std::abs(at.x - x) + at.z, 0.5f * 0.5f * glm::length(c.velocity));
        }
        Destroy(ball);
        x += 10;
    }
}

// A thin box (a glass shard) lying on a thin floor and driven hard into it stays on it: the sweep
// leaves the floor it touches to the contact, whose solver holds it out.
TEST_F(ContactsTest, FastThinBoxDrivenIntoTheFloorItLiesOnStaysOnIt) {
    Box("Floor", {0, -0.025f, 0}, {4, 0.05f, 4}, false);
    SceneObject& shard = Box("Shard", {0, 0.015f, 0}, {0.18f, 0.03f, 0.18f}, false);
    Rigidbody& body = shard.AddComponent<Rigidbody>();
    body.SetMass(0.05f);
    RunSteps(10);
    body.SetVelocity({2, -40, 1});
    RunSteps(25);
    EXPECT_NEAR(shard.transform().position().y, 0.015f, 0.02f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 0.3f);
}

// A body rests on whichever of its colliders is lowest, also when one is added or taken away in
// play; each reports its own contact.
TEST_F(ContactsTest, BodyMadeOfSeveralCollidersCollidesWithAllOfThem) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, false);
    SceneObject& ball = Ball("Ball", {0, 0.5f, 0});
    Record(ball);
    RunSteps(40);
    EXPECT_NEAR(ball.transform().position().y, 0.11f, 0.01f);
    EXPECT_EQ(contacts.Take(), (Lines{"Ball CollisionEnter Ground"}));

    // A stand grows under it: the body is lifted onto the stand's foot.
    SceneObject& stand = Box("Stand", {0, 0.5f, 0}, {0.2f, 0.2f, 0.2f}, false, &ball.transform());
    stand.transform().SetLocalPosition({0, -0.3f, 0});
    Record(stand);
    RunSteps(40);
    EXPECT_NEAR(ball.transform().position().y, 0.4f, 0.02f);
    EXPECT_EQ(stand.GetComponent<BoxCollider>()->attachedRigidbody(),
              ball.GetComponent<Rigidbody>());
    const Lines seen = contacts.Take();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Stand CollisionEnter Ground"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Ball CollisionExit Ground"), 1);

    Destroy(stand);
    RunSteps(40);
    EXPECT_NEAR(ball.transform().position().y, 0.11f, 0.01f);
}

// However a collider leaves, its contacts end with an exit to whoever is still there to hear it.
struct LeaveCase {
    const char* name;
    void (*leave)(SceneObject& cell);
    void (*back)(SceneObject& cell);  // nullptr: gone for good
};

const LeaveCase kLeaveCases[] = {
    {"DestroyedObject", [](SceneObject& cell) { Destroy(cell); }, nullptr},
    {"DestroyedCollider", [](SceneObject& cell) { Destroy(*cell.GetComponent<BoxCollider>()); },
     nullptr},
    {"DisabledCollider",
     [](SceneObject& cell) { cell.GetComponent<BoxCollider>()->SetEnabled(false); },
     [](SceneObject& cell) { cell.GetComponent<BoxCollider>()->SetEnabled(true); }},
    {"InactiveObject", [](SceneObject& cell) { cell.SetActive(false); },
     [](SceneObject& cell) { cell.SetActive(true); }},
    {"InactiveParent",
     [](SceneObject& cell) { cell.transform().parent()->object().SetActive(false); },
     [](SceneObject& cell) { cell.transform().parent()->object().SetActive(true); }},
};

class LeaveTest : public ::testing::TestWithParam<LeaveCase>, protected PhysicsFixture {};

TEST_P(LeaveTest, EndsItsContactsWithAnExit) {
    SceneObject& board = world.CreateObject("Board");
    SceneObject& cell = Box("Cell", {0, 0, 0}, {1, 1, 1}, true, &board.transform());
    SceneObject& ball = Ball("Ball", {0, 0, 0});
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    Record(ball);
    RunSteps(1);
    EXPECT_EQ(contacts.Take(), (Lines{"Ball TriggerEnter Cell"}));

    GetParam().leave(cell);
    RunSteps(2);
    EXPECT_EQ(contacts.Take(), (Lines{"Ball TriggerExit Cell"}));
    if (GetParam().back != nullptr) {
        GetParam().back(cell);
        RunSteps(1);
        EXPECT_EQ(contacts.Take(), (Lines{"Ball TriggerEnter Cell"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& param) {
                             return std::string(param.param.name);
                         });

// Game code reacts to contacts by destroying, deactivating, creating and re-configuring objects,
// the ones in the contact included, from inside the callbacks.
struct Meddler : Behaviour {
    PhysicsFixture* scene = nullptr;
    int enters = 0;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        if (other.object().name() == "Cell0") {
            Destroy(other.object());
        } else if (other.object().name() == "Cell1") {
            other.object().SetActive(false);
            // Caught and let go again within the frame: it stops, and is launched anew.
            GetComponent<Rigidbody>()->SetIsKinematic(true);
            GetComponent<Rigidbody>()->SetIsKinematic(false);
            GetComponent<Rigidbody>()->SetVelocity({0, 0, 8});
        } else if (other.object().name() == "Cell2") {
            other.SetEnabled(false);
            SceneObject& extra = scene->Ball("Extra", transform().position() + Vec3(0, 0, 1));
            extra.GetComponent<SphereCollider>()->SetIsTrigger(true);
            Destroy(*GetComponent<SphereCollider>());
        }
    }
};

TEST_F(ContactsTest, CallbacksMayChangeTheSceneUnderneath) {
    SceneObject& ball = Ball("Ball", {0, 0, -1});
    Rigidbody& body = *ball.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({0, 0, 8});
    auto& meddler = ball.AddComponent<Meddler>();
    meddler.scene = this;
    for (int i = 0; i < 3; ++i) {
        SceneObject& cell =
            Box("Cell" + std::to_string(i), {0, 0, static_cast<float>(i)}, {1, 1, 0.1f}, true);
        Record(cell);
    }
    RunSteps(40);
    EXPECT_EQ(meddler.enters, 3);
    // Cell1 went inactive before its turn to hear of the contact, so it never did.
    EXPECT_EQ(contacts.Take(), (Lines{"Cell0 TriggerEnter Ball", "Cell2 TriggerEnter Ball",
                                      "Cell2 TriggerExit Ball"}));
    EXPECT_EQ(world.Find("Cell0"), nullptr);
    EXPECT_GT(ball.transform().position().z, 3.0f);
    ASSERT_NE(world.Find("Extra"), nullptr);
}

// A contact hook that throws is logged like any other failing hook: the other objects still hear
// of the contact and the frame ends normally.
struct Thrower : Behaviour {
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("broken trigger"); }
    void OnCollisionEnter(Collision&) override { throw std::runtime_error("broken collision"); }
};

TEST_F(ContactsTest, FailingHookIsLoggedAndTheOthersStillHear) {
    LogCapture log;
    SceneObject& ball = Ball("Ball", {0, 1, 0});
    ball.AddComponent<Thrower>();
    SceneObject& cell = Box("Cell", {0, 0, 0}, {1, 0.2f, 1}, true);
    Record(cell);
    SceneObject& ground = Box("Ground", {0, -1, 0}, {4, 0.2f, 4}, false);
    Record(ground);
    RunSteps(60);
    EXPECT_FALSE(world.inFrame());
    const Lines lines = contacts.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Cell TriggerEnter Ball"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Ground CollisionEnter Ball"), lines.end());
    EXPECT_EQ(log.Count(LogLevel::Error, "OnTriggerEnter of Ball failed: broken trigger"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "OnCollisionEnter of Ball failed: broken collision"), 1u);
}

}  // namespace
}  // namespace engine::testing_physics
