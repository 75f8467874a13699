// The player's three on-off switches (sound effects, music, vibration), kept in memory and in the
// settings store, where each change is written at once.
#pragma once

#include <string_view>

#include "game/frame/singleton.h"

namespace Corvane {

// The settings-store key of the computer opponent chosen in the settings (0 off, 1 easy, 2 normal,
// 3 hard): not one of the three switches, but kept beside them for the settings popup and the
// match.
inline constexpr std::string_view kOpponentSettingKey = "Opponent";
inline constexpr int kOpponentSkillCount = 4;

class Preference : public Singleton<Preference> {
public:
    // Keys in the settings store. Each holds 1 (on) or 0 (off); on reading, a value above 0 is on,
    // anything else off, and a missing key on.
    static constexpr std::string_view OptionSfx = "Sfx";
    static constexpr std::string_view OptionMusic = "Music";
    static constexpr std::string_view OptionVibration = "Vibration";

    // The live switches, created on first use when no scene holds them; none once the application
    // quits (see Singleton).
    using Singleton<Preference>::Instance;

    bool SfxOn() const { return _sfxOn; }
    bool MusicOn() const { return _musicOn; }
    bool VibrationOn() const { return _vibrationOn; }
    void SetSfxOn(bool on);
    void SetMusicOn(bool on);
    void SetVibrationOn(bool on);

    // Reads the three switches from the settings store.
    void Awake() override;

private:
    bool _sfxOn = true;
    bool _musicOn = true;
    bool _vibrationOn = true;
};

}  // namespace Corvane
