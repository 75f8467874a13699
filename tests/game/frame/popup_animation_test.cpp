/*
 * Plays popup entry and exit animations through the scene manager and samples the animated
 * transform as frames go by. Each test writes a scene whose popup points at an animation
 * component, boots, opens the popup and steps frames; the open or close request ends once the
 * animation reports that it has finished. Frames run at 60 a second, so a duration of 0.5 spans 30
 * of them.
 */
#include "game/frame/popup_animation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/frame/frame_fixture.h"

namespace Corvane::testing_frame {
namespace {

using Access = SceneManagerTestAccess;

// A popup that hands its animation to the component named `animation`.
std::string AnimatedPopup(const std::string& animation, const std::string& fields) {
    // The component name fills both the popup's reference and the component's type, and the
    // component points back to Root. `fields` follows a comma, so it must hold at least one member
    // and end without a comma.
    return R"({"objects": [
      {"name": "Root", "components": [
         {"type": "Popup", "fields": {"animation": {"object": "Root", "component": ")" +
           animation + R"("}}},
         {"type": ")" +
           animation + R"(", "fields": {"popup": "Root", )" + fields + R"(}}]},
      {"name": "Panel", "parent": "Root"}]})";
}

using PopupAnimationTest = FrameTest;

TEST_F(PopupAnimationTest, FlightEasesInToRestAndRetracesItsCurveOut) {
    WriteScene("Gameplay", AnimatedPopup("PopupFlyingAnimation",
                                         R"("target": "Root/Panel", "from": [0, -800], "to": [0, 0],
                                "duration": 0.5)"));
    Boot();
    SceneManager::OpenPopup(SceneID::Gameplay);
    Frames(3);  // started, loaded and flying (the first step comes a frame after the start)
    auto* flight = Held()->GetComponent<PopupFlyingAnimation>();
    ASSERT_NE(flight, nullptr);
    engine::Transform& panel = *flight->target;
    // The tolerance absorbs float error in the summed time: a sixteenth step would put y near -174
    // instead of -800 * 0.5 * 0.5 = -200 and miss the margin.
    while (flight->time() < 0.25f - 1e-4f)
        Frames(1);
    EXPECT_NEAR(panel.localPosition().y, -200.0f, 1.0f) << "three quarters of the way at half time";
    EXPECT_TRUE(CurrentType().has_value());
    while (CurrentType())
        Frames(1);
    EXPECT_EQ(panel.localPosition(), engine::Vec3(0, 0, 0)) << "reports exactly at rest";
    EXPECT_FALSE(flight->enabled());

    SceneManager::ClosePopup();
    // Sixteen frames are just past half of the exit, where a steady speed would have carried the
    // panel to about -400.
    Frames(16);
    EXPECT_LT(panel.localPosition().y, 0.0f);
    EXPECT_GT(panel.localPosition().y, -400.0f) << "accelerating away: slow at first";
    while (CurrentType())
        Frames(1);
    EXPECT_EQ(Held(), nullptr);
}

TEST_F(PopupAnimationTest, PopOvershootsOneOnTheWayInAndSwellsBeforeShrinking) {
    WriteScene("Gameplay", AnimatedPopup("PopupPoppingAnimation", R"("duration": 0.3)"));
    Boot();
    SceneManager::OpenPopup(SceneID::Gameplay);
    Frames(2);
    engine::Transform& root = Held()->transform();
    float largest = 0.0f;
    while (CurrentType()) {
        Frames(1);
        largest = std::max(largest, root.localScale().x);
    }
    EXPECT_GT(largest, 1.05f);
    EXPECT_FLOAT_EQ(root.localScale().x, 1.0f);

    SceneManager::ClosePopup();
    Frames(2);
    EXPECT_GT(root.localScale().x, 1.0f) << "swells first";
    engine::Ref<engine::SceneObject> popup(&root.object());
    while (CurrentType())
        Frames(1);
    // Destruction is deferred, so the Ref gets one more frame to turn empty.
    Frames(1);
    EXPECT_FALSE(popup);
}

TEST_F(PopupAnimationTest, WithoutTargetOrDurationTheFlightReportsAtOnce) {
    // Leaves out the target and keeps the duration: a flight that ran would need 30 frames, so an
    // idle manager after three shows it was skipped.
    WriteScene("Gameplay", AnimatedPopup("PopupFlyingAnimation", R"("duration": 0.5)"));
    Boot();
    SceneManager::OpenPopup(SceneID::Gameplay);
    Frames(3);
    EXPECT_FALSE(CurrentType().has_value()) << "finished in the frame of the load";
    EXPECT_EQ(Access::Popups().size(), 1u);
}

// The pop's tweens outlive a component destroyed on its own; they must neither reach it nor leave
// the request waiting.
TEST_F(PopupAnimationTest, APopWhoseComponentIsDestroyedMidwayStillEndsItsRequest) {
    WriteScene("Gameplay", AnimatedPopup("PopupPoppingAnimation", R"("duration": 0.3)"));
    Boot();
    SceneManager::OpenPopup(SceneID::Gameplay);
    Frames(3);
    ASSERT_TRUE(CurrentType().has_value());
    engine::Destroy(*Held()->GetComponent<PopupPoppingAnimation>());
    // Forty frames outlast the 0.3 second pop, which takes 18.
    Frames(40);
    EXPECT_FALSE(CurrentType().has_value());
    EXPECT_EQ(Access::Popups().size(), 1u);
}

TEST_F(PopupAnimationTest, AFlightWhoseTargetIsDestroyedMidwayEndsAndSaysSoOnce) {
    WriteScene("Gameplay", AnimatedPopup("PopupFlyingAnimation",
                                         R"("target": "Root/Panel", "from": [0, -800], "to": [0, 0],
                                "duration": 0.5)"));
    Boot();
    SceneManager::OpenPopup(SceneID::Gameplay);
    Frames(4);
    auto* flight = Held()->GetComponent<PopupFlyingAnimation>();
    ASSERT_TRUE(CurrentType().has_value());
    engine::LogCapture log;
    engine::Destroy(flight->target->object());
    // Ten frames fall short of the 30 the flight takes, so the lost target ended the request, not
    // the time running out.
    Frames(10);
    EXPECT_FALSE(CurrentType().has_value()) << "the request ended with the flight";
    EXPECT_FALSE(flight->enabled());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "the reference 'target' is not set"), 1u);
}

}  // namespace
}  // namespace Corvane::testing_frame
