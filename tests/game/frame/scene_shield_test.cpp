/*
 * Checks the fades of the popup and loading shields by calling Show and Hide directly and stepping
 * frames. A fade lasts 30 frames, half a second, and a new call replaces the running fade,
 * starting from the alpha it had reached. Hide deactivates the shield once its fade is over, and
 * the loading shield also turns an icon with a tween that is paused and resumed.
 */
#include "game/frame/scene_shield.h"

#include <gtest/gtest.h>

#include "platform/core/transform.h"

#include "tests/support/frame/frame_fixture.h"

namespace Corvane::testing_frame {
namespace {

class ShieldTest : public FrameTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up before Boot, and the shield pointers are read from the
        // manager that Boot returns.
        FrameTest::SetUp();
        SceneManager& manager = Boot();
        popup = manager.popupShield.get();
        loading = manager.loadingShield.get();
    }
    // The callback keeps a reference, so the counter must live for as long as the tween may still
    // call it.
    std::function<void()> Count(int& counter) {
        return [&counter] { ++counter; };
    }
    float IconAngle() const { return loading->icon->transform().localEulerAngles().z; }

    SceneShield* popup = nullptr;
    LoadingShield* loading = nullptr;
};

TEST_F(ShieldTest, StartsTransparentBlackWhileTheLoadingShieldKeepsItsColour) {
    popup->Show();  // wakes the inactive shield
    // No frame has run since Show, so this is the colour the fade starts from.
    EXPECT_EQ(popup->image->color(), engine::Color(0, 0, 0, 0));
    loading->Show();
    EXPECT_NEAR(loading->image->color().a, 0xb3 / 255.0f, 1e-3f);
}

TEST_F(ShieldTest, ShowFadesInAndCallsBackThenHideFadesOutAndDeactivates) {
    int shown = 0;
    popup->Show(0.6f, Count(shown));
    // Fifteen of 30 frames: a steady fade to 0.6 would stand at 0.3 here.
    Frames(15);
    const float halfway = popup->image->alpha();
    EXPECT_GT(halfway, 0.3f) << "an ease-out is past the middle at half time";
    EXPECT_LT(halfway, 0.6f);
    EXPECT_EQ(shown, 0);
    Frames(15);
    EXPECT_NEAR(popup->image->alpha(), 0.6f, 1e-5f);
    EXPECT_EQ(shown, 1);
    popup->Hide();
    // Pins the length exactly: still active after 29 frames, inactive after the thirtieth.
    Frames(29);
    EXPECT_TRUE(popup->object().activeSelf());
    Frames(1);
    EXPECT_FALSE(popup->object().activeSelf());
    EXPECT_EQ(popup->image->alpha(), 0.0f);
}

TEST_F(ShieldTest, TheLastCallWins) {
    // Hide during a Show: fades out from where it stood, and the Show's callback never runs.
    int first = 0, second = 0;
    popup->Show(0.8f, Count(first));
    Frames(10);
    const float reached = popup->image->alpha();
    popup->Hide();
    Frames(1);
    EXPECT_LT(popup->image->alpha(), reached);
    EXPECT_GT(popup->image->alpha(), 0.0f);
    // Forty frames outlast both the fade-out and the time the replaced Show would have needed to
    // call back.
    Frames(40);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(popup->object().activeSelf());

    // Show during a Hide: stays active and fades back in from where it stood.
    popup->Show(0.8f);
    Frames(30);
    popup->Hide();
    Frames(10);
    const float fading = popup->image->alpha();
    popup->Show(0.8f, Count(first));
    popup->Show(0.8f, Count(second));  // two Shows in a row: only the second calls back
    Frames(1);
    EXPECT_GT(popup->image->alpha(), fading);
    Frames(40);
    EXPECT_TRUE(popup->object().activeSelf());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(ShieldTest, LoadingIconSpinsOneTurnASecondUntilTheHideFadeEnds) {
    loading->Show();
    EXPECT_TRUE(loading->icon->object().activeSelf());
    Frames(15);
    // Fifteen frames are a quarter of a second, so a turn a second gives 360 / 4 = 90 degrees.
    EXPECT_NEAR(IconAngle(), 90.0f, 0.5f);
    Frames(15);
    EXPECT_NEAR(loading->icon->alpha(), 1.0f, 1e-5f);
    loading->Hide();
    Frames(20);
    EXPECT_TRUE(loading->rotateTween.IsPlaying()) << "spins while the icon fades";
    Frames(10);
    EXPECT_FALSE(loading->rotateTween.IsPlaying());
    EXPECT_FALSE(loading->object().activeSelf());
    EXPECT_TRUE(loading->rotateTween.IsActive()) << "paused, never killed";
}

TEST_F(ShieldTest, LoadingShieldWithoutIconLeavesThePausedSpinPaused) {
    loading->Show(false, 0.5f);
    EXPECT_FALSE(loading->icon->object().activeSelf());
    Frames(30);
    EXPECT_NEAR(loading->image->alpha(), 0.5f, 1e-5f);
    EXPECT_FALSE(loading->rotateTween.IsPlaying());
}

TEST_F(ShieldTest, ShowSoonAfterHideKeepsTheIconSpinning) {
    loading->Show();
    Frames(30);
    loading->Hide();
    Frames(10);
    const float fading = loading->icon->alpha();
    EXPECT_LT(fading, 1.0f);
    loading->Show();
    // The replaced fade-out had 20 frames left; running 30 passes the point where its end would
    // have paused the spin.
    Frames(30);
    EXPECT_TRUE(loading->rotateTween.IsPlaying()) << "the killed fade-out never pauses it";
    EXPECT_NEAR(loading->icon->alpha(), 1.0f, 1e-5f);
    EXPECT_TRUE(loading->object().activeSelf());
}

}  // namespace
}  // namespace Corvane::testing_frame
