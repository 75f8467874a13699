/*
 * Carries out what the title, pause and settings popups offer, and stops and restarts time under
 * the last two. The popup methods turn a button or the back key into requests to the scene manager
 * or into changed settings. One flag, set by Menus::Enable, decides whether the pause popup can
 * open and the corner button shows. The pause and settings popups each own a ClockHold, fed by
 * their Update; their methods release it before they ask the scene manager for anything.
 */
#include "game/frame/menus/menus.h"

#include "platform/audio/audio_backend.h"
#include "platform/core/application.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/display.h"
#include "platform/storage/settings_store.h"
#include "platform/widgets/graphic.h"

#include "game/data/preference.h"
#include "game/frame/popup_animation.h"
#include "game/frame/scene_manager.h"

namespace Corvane {

namespace {

bool menusEnabled = false;
const engine::StaticReset resetMenus([] { menusEnabled = false; });

// Half a second: the pop of the popup and the fade of the shield under it.
constexpr float kPauseAfterSeconds = 0.5f;

bool PopupShowing(const engine::Component& from) {
    return from.object().world().FindObjectOfType<Popup>() != nullptr;
}

// An unset label is passed over, so a popup may leave one out.
void SetOnOff(const engine::Ref<engine::Text>& label, bool on) {
    if (engine::Text* text = label.get()) {
        text->SetText(on ? "On" : "Off");
    }
}

}  // namespace

void Menus::Enable() {
    menusEnabled = true;
}

bool Menus::enabled() {
    return menusEnabled;
}

void Menus::Pause() {
    if (!menusEnabled) {
        return;
    }
    // The title and the settings count as well, since both derive from Popup.
    if (engine::World::Current().FindObjectOfType<Popup>() == nullptr) {
        SceneManager::OpenPopup(SceneID::Pause);
    }
}

// The title keeps no ClockHold, so there is nothing to release first.
void TitlePopup::Play() {
    SceneManager::ClosePopup();
}

void TitlePopup::Settings() {
    SceneManager::OpenPopup(SceneID::Settings);
}

void TitlePopup::Quit() {
    engine::Application::Quit();
}

void ClockHold::Update() {
    if (stopped_) {
        return;
    }
    // Unscaled time keeps the count independent of the game's speed: at 60 frames a second the
    // clock stops after about 30 frames.
    shownFor_ += engine::Time::unscaledDeltaTime();
    if (shownFor_ >= kPauseAfterSeconds) {
        // Saved before it is overwritten, so that Release can restore a speed other than 1.
        scale_ = engine::Time::timeScale();
        engine::Time::SetTimeScale(0);
        // What plays stands still with the match, and goes on from there.
        engine::audio::SetPaused(true);
        stopped_ = true;
    }
}

void ClockHold::Release() {
    // A popup closed within the half second has not touched the clock, and a second call, such as
    // OnDestroy after Resume, finds nothing to undo.
    if (stopped_) {
        // A saved 0 means time already stood still when this hold took it; restoring that would
        // leave the match frozen, so 1 is used.
        engine::Time::SetTimeScale(scale_ > 0 ? scale_ : 1);
        engine::audio::SetPaused(false);
        stopped_ = false;
    }
    // Counting starts again when the popup is shown again.
    shownFor_ = -1e9f;
}

void PausePopup::Resume() {
    clock_.Release();
    SceneManager::ClosePopup();
}

void PausePopup::Restart() {
    clock_.Release();
    SceneManager::ClosePopups();
    SceneManager::ReloadScene(SceneID::Gameplay);
}

void PausePopup::Settings() {
    // The settings popup has a hold of its own, which counts its half second afresh.
    clock_.Release();
    SceneManager::OpenPopup(SceneID::Settings);
}

void PausePopup::QuitToTitle() {
    clock_.Release();
    SceneManager::ClosePopups();
    SceneManager::ReloadScene(SceneID::Gameplay);
    // Requested last, after the old popups have been asked to close and the level to load again.
    SceneManager::OpenPopup(SceneID::Title);
}

void SettingsPopup::Start() {
    Refresh();
}

// Reads each value back from where it is kept instead of remembering it, so the toggles need only
// write and then call this. Without a Preference the first three labels read Off.
void SettingsPopup::Refresh() {
    Preference* preference = Preference::Instance();
    SetOnOff(sfxLabel, preference != nullptr && preference->SfxOn());
    SetOnOff(musicLabel, preference != nullptr && preference->MusicOn());
    SetOnOff(vibrationLabel, preference != nullptr && preference->VibrationOn());
    SetOnOff(fullscreenLabel, engine::Display::fullscreen());
    if (engine::Text* label = opponentLabel.get()) {
        static constexpr const char* kNames[kOpponentSkillCount] = {"Off", "Easy", "Normal",
                                                                    "Hard"};
        const int stored = engine::storage::Settings().GetInt(kOpponentSettingKey, 0);
        // A stored value outside the range, such as -1, reads as Off instead of indexing outside
        // the array.
        label->SetText(kNames[stored >= 0 && stored < kOpponentSkillCount ? stored : 0]);
    }
}

void SettingsPopup::CycleOpponent() {
    const int stored = engine::storage::Settings().GetInt(kOpponentSettingKey, 0);
    // With a count of 4 the values go 0, 1, 2, 3 and back to 0; a stored value outside the range,
    // such as 7, also goes to 0.
    const int next = stored >= 0 && stored < kOpponentSkillCount - 1 ? stored + 1 : 0;
    engine::storage::Settings().SetInt(kOpponentSettingKey, next);
    Refresh();
}

void SettingsPopup::ToggleSfx() {
    if (Preference* preference = Preference::Instance()) {
        preference->SetSfxOn(!preference->SfxOn());
    }
    Refresh();
}

void SettingsPopup::ToggleMusic() {
    if (Preference* preference = Preference::Instance()) {
        preference->SetMusicOn(!preference->MusicOn());
    }
    Refresh();
}

void SettingsPopup::ToggleVibration() {
    if (Preference* preference = Preference::Instance()) {
        preference->SetVibrationOn(!preference->VibrationOn());
    }
    Refresh();
}

void SettingsPopup::ToggleFullscreen() {
    engine::Display::SetFullscreen(!engine::Display::fullscreen());
    Refresh();
}

void SettingsPopup::Close() {
    clock_.Release();
    SceneManager::ClosePopup();
}

void PauseButton::Start() {
    if (engine::SceneObject* shown = button.get()) {
        // Decided once, here, so Menus::Enable has to be called before this runs.
        shown->SetActive(Menus::enabled());
    }
}

void PauseButton::Update() {
    // F11 stands outside the menu checks, so it works with the menus off or a popup open.
    if (engine::Input::GetKeyDown(engine::Key::F11)) {
        engine::Display::SetFullscreen(!engine::Display::fullscreen());
    }
    // While a popup shows, the scene manager hands the back key to it.
    if (Menus::enabled() && engine::Input::GetKeyDown(engine::kBackKey) && !PopupShowing(*this)) {
        Menus::Pause();
    }
}

// Binds the buttons' operation names to methods, beside the label fields. Popup, the base named
// here, is registered by RegisterFrameTypes. The corner button's Pause goes through Menus::Pause,
// so a click does nothing while a popup shows.
void RegisterMenuTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<TitlePopup>("TitlePopup")
        .Base<Popup>()
        .Operation("Play", &TitlePopup::Play)
        .Operation("Settings", &TitlePopup::Settings)
        .Operation("Quit", &TitlePopup::Quit);
    TypeRegistry::Register<PausePopup>("PausePopup")
        .Base<Popup>()
        .Operation("Resume", &PausePopup::Resume)
        .Operation("Restart", &PausePopup::Restart)
        .Operation("Settings", &PausePopup::Settings)
        .Operation("QuitToTitle", &PausePopup::QuitToTitle);
    TypeRegistry::Register<SettingsPopup>("SettingsPopup")
        .Base<Popup>()
        .Field("sfxLabel", &SettingsPopup::sfxLabel)
        .Field("musicLabel", &SettingsPopup::musicLabel)
        .Field("vibrationLabel", &SettingsPopup::vibrationLabel)
        .Field("fullscreenLabel", &SettingsPopup::fullscreenLabel)
        .Field("opponentLabel", &SettingsPopup::opponentLabel)
        .Operation("ToggleSfx", &SettingsPopup::ToggleSfx)
        .Operation("ToggleMusic", &SettingsPopup::ToggleMusic)
        .Operation("ToggleVibration", &SettingsPopup::ToggleVibration)
        .Operation("ToggleFullscreen", &SettingsPopup::ToggleFullscreen)
        .Operation("CycleOpponent", &SettingsPopup::CycleOpponent)
        .Operation("Close", &SettingsPopup::Close);
    TypeRegistry::Register<PauseButton>("PauseButton")
        .Field("button", &PauseButton::button)
        .Operation("Pause", &PauseButton::Pause);
}

}  // namespace Corvane
