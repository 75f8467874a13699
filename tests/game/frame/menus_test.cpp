// The desktop game's popups on the scene manager, from the shipped scene files: the pause stops
// the world's clock and the audio once it is on screen and gives them back for anything that
// animates, and the settings switch the player's preferences.
#include "game/frame/menus/menus.h"

#include <filesystem>

#include "platform/audio/audio_backend.h"
#include "platform/core/time.h"
#include "platform/storage/settings_store.h"
#include "platform/widgets/graphic.h"

#include "game/data/preference.h"

#include "tests/support/frame/frame_fixture.h"

namespace Corvane {
namespace {

class MenusTest : public testing_frame::FrameTest {
protected:
    void SetUp() override {
        testing_frame::FrameTest::SetUp();
        RegisterMenuTypes();
        for (const char* name : {"Pause", "Settings", "Title"}) {
            std::filesystem::copy_file(std::filesystem::path(NOUGHTS_RESOURCE_DIR) / "scenes" /
                                           (std::string(name) + ".json"),
                                       root_ / "scenes" / (std::string(name) + ".json"));
        }
        Boot();
    }
    template <class T>
    T* Showing() {
        return world.FindObjectOfType<T>();
    }
    // Runs frames for `seconds` of real time (the headless clock: 1/60 s a frame).
    void Wait(float seconds) { Frames(int(seconds * 60.0f) + 1); }
};

TEST_F(MenusTest, ThePauseStopsTheClockAndTheSettingsSwitchThePreferences) {
    Menus::Pause();
    EXPECT_EQ(Showing<PausePopup>(), nullptr) << "nothing while the menus are off";
    Menus::Enable();
    Menus::Pause();
    RunUntilIdle(120);
    ASSERT_NE(Showing<PausePopup>(), nullptr);
    Wait(0.6f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the match stands still";
    EXPECT_TRUE(engine::audio::IsPaused()) << "and so does what plays";
    Menus::Pause();
    Frames(2);
    EXPECT_EQ(SceneManagerTestAccess::Popups().size(), 1u) << "one pause at a time";

    Showing<PausePopup>()->Settings();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the clock runs while the popups animate";
    RunUntilIdle(120);
    SettingsPopup* settings = Showing<SettingsPopup>();
    ASSERT_NE(settings, nullptr);
    Wait(0.6f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    const bool sfx = Preference::Instance()->SfxOn();
    settings->ToggleSfx();
    EXPECT_EQ(Preference::Instance()->SfxOn(), !sfx);
    EXPECT_EQ(settings->sfxLabel->text(), sfx ? "Off" : "On");
    EXPECT_EQ(settings->fullscreenLabel->text(), "Off") << "no window: never fullscreen";
    // The computer rival goes round its four choices and keeps the one shown.
    engine::storage::Settings().SetInt(kOpponentSettingKey, 0);
    for (const char* shown : {"Easy", "Normal", "Hard", "Off", "Easy"}) {
        settings->CycleOpponent();
        EXPECT_EQ(settings->opponentLabel->text(), shown);
    }
    EXPECT_EQ(engine::storage::Settings().GetInt(kOpponentSettingKey), 1);

    PressBack();  // closes the settings: back to the pause
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    RunUntilIdle(120);
    ASSERT_NE(Showing<PausePopup>(), nullptr);
    EXPECT_EQ(Showing<SettingsPopup>(), nullptr);
    Wait(0.6f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);

    PressBack();  // resumes
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::audio::IsPaused());
    RunUntilIdle(120);
    EXPECT_EQ(Showing<PausePopup>(), nullptr);
    EXPECT_TRUE(SceneManagerTestAccess::Popups().empty());
}

}  // namespace
}  // namespace Corvane
