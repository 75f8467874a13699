// The desktop game's screens around the match, on the scene manager's popups: a title over the
// freshly built level (Play, Settings, Quit), a pause popup (Resume, Restart, Settings, Quit to
// title) opened by the back key or a small button in the corner, and the settings (sound
// effects, music, vibration, fullscreen). They are shown only when the program enables them
// (the desktop game without a script), so that headless and scripted runs play as before.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include "game/frame/scene_base.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace Corvane {

class Menus {
public:
    // Called by the program before the boot; off by default and after the statics reset.
    static void Enable();
    static bool enabled();
    // Opens the pause popup unless a popup is showing already (the window lost focus, the back key
    // was pressed, the corner button was clicked).
    static void Pause();
};

// Stops the world's clock once its popup is on screen (its entry and the shield's fade take half
// a second of real time) and starts it again before the popup asks for anything that animates:
// the scene manager's popup animations and shield fades run on the world's clock.
class ClockHold {
public:
    void Reset() { shownFor_ = 0; }
    void Update();
    void Release();

private:
    float shownFor_ = 0;
    bool stopped_ = false;
    float scale_ = 1;
};

class TitlePopup : public Popup {
public:
    void Play();
    void Settings();
    void Quit();
    void OnBackButtonPressed() override { Quit(); }
};

// The match stands still while it shows.
class PausePopup : public Popup {
public:
    void Resume();
    void Restart();
    void Settings();
    void QuitToTitle();
    void OnBackButtonPressed() override { Resume(); }
    void OnEnable() override { clock_.Reset(); }
    void Update() override { clock_.Update(); }
    void OnDestroy() override { clock_.Release(); }

private:
    ClockHold clock_;
};

// The player's switches, the window's fullscreen and the computer opponent; each switch's label
// reads "On" or "Off". The match stands still while it shows.
class SettingsPopup : public Popup {
public:
    engine::Ref<engine::Text> sfxLabel;
    engine::Ref<engine::Text> musicLabel;
    engine::Ref<engine::Text> vibrationLabel;
    engine::Ref<engine::Text> fullscreenLabel;
    // The computer opponent: "Off", "Easy", "Normal" or "Hard" (kept in the settings store).
    engine::Ref<engine::Text> opponentLabel;

    void ToggleSfx();
    void ToggleMusic();
    void ToggleVibration();
    void ToggleFullscreen();
    void CycleOpponent();
    void Close();
    void OnBackButtonPressed() override { Close(); }
    void Start() override;
    void OnEnable() override { clock_.Reset(); }
    void Update() override { clock_.Update(); }
    void OnDestroy() override { clock_.Release(); }

private:
    void Refresh();

    ClockHold clock_;
};

// The corner button of the gameplay scene and the back key while no popup shows: both pause. The
// button is hidden while the menus are not enabled. F11 turns fullscreen on and off.
class PauseButton : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> button;

    void Start() override;
    void Update() override;
    void Pause() { Menus::Pause(); }
};

void RegisterMenuTypes();

}  // namespace Corvane
