// Physics components as level files describe them.
#include <string>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/template.h"

#include "physics_fixture.h"

namespace engine::testing_physics {
namespace {

// Registration happens in SetUp, before any JSON is parsed or instantiated, because the files name
// components by plain strings such as "Rigidbody".
class PhysicsTypesTest : public ::testing::Test, protected PhysicsFixture {
protected:
    void SetUp() override { RegisterPhysicsTypes(); }

    // Returns null after recording a test failure when the JSON is rejected. EXPECT does not stop
    // the test, so callers must ASSERT on the result before dereferencing it.
    std::unique_ptr<Template> Parse(const std::string& json) {
        auto parsed = Template::Parse(json, "ball.json");
        EXPECT_TRUE(parsed) << parsed.error();
        return parsed ? *std::move(parsed) : nullptr;
    }
};

TEST_F(PhysicsTypesTest, FieldsComeFromFilesAndTheCopiesSimulate) {
    const auto ball = Parse(R"({"objects": [
        {"name": "Ball", "tag": "Ball", "transform": {"position": [0, 5, 0]}, "components": [
            {"type": "Rigidbody", "fields": {"mass": 0.45, "isKinematic": false, "useGravity": true}},
            {"type": "SphereCollider", "fields": {"radius": 0.11, "center": [0, 0.1, 0]}}]},
        {"name": "Hand", "parent": "Ball", "components": [
            {"type": "BoxCollider", "fields": {"size": [0.1, 0.2, 0.3], "isTrigger": true}},
            {"type": "CapsuleCollider",
             "fields": {"radius": 0.05, "height": 0.4, "direction": "Z", "enabled": false}}]}]})");
    ASSERT_TRUE(ball);
    SceneObject& copy = world.Instantiate(*ball);
    const Rigidbody& body = *copy.GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(body.mass(), 0.45f);
    EXPECT_FALSE(body.isKinematic());
    EXPECT_FLOAT_EQ(copy.GetComponent<SphereCollider>()->radius(), 0.11f);
    EXPECT_EQ(copy.GetComponent<SphereCollider>()->center(), Vec3(0, 0.1f, 0));
    // Hand is the one object whose parent is Ball, so it is child 0 of the copy.
    const SceneObject& hand = copy.transform().GetChild(0)->object();
    EXPECT_EQ(hand.GetComponent<BoxCollider>()->size(), Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_TRUE(hand.GetComponent<BoxCollider>()->isTrigger());
    const CapsuleCollider& capsule = *hand.GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule.direction(), CapsuleCollider::Direction::Z);
    EXPECT_FALSE(capsule.enabled());

    // The copy starts at height 5 without any set velocity, so any drop within five steps shows
    // that gravity acts on the instantiated body.
    RunSteps(5);
    EXPECT_LT(copy.transform().position().y, 5.0f);
}

TEST_F(PhysicsTypesTest, BadMassFromAFileIsReplacedWithAWarning) {
    const auto ball = Parse(R"({"objects": [{"name": "Ball", "components": [
        {"type": "Rigidbody", "fields": {"mass": -2}}]}]})");
    ASSERT_TRUE(ball);
    SceneObject& copy = world.Instantiate(*ball);
    // Capturing starts after Instantiate, so the warning has to come out during the step and not
    // while the file is parsed or copied. By then the mass of -2 has become 1.
    LogCapture log;
    RunSteps(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "mass -2"));
    EXPECT_EQ(copy.GetComponent<Rigidbody>()->mass(), 1.0f);
}

}  // namespace
}  // namespace engine::testing_physics
