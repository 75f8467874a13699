/*
 * Holds three on-off switches in memory, filled from the settings store by Awake and changed
 * together with it by the setters.
 */
#include "game/data/preference.h"

#include "platform/storage/settings_store.h"

namespace Corvane {
namespace {

bool Read(std::string_view key) {
    return engine::storage::Settings().GetInt(key, 1) > 0;
}

void Write(std::string_view key, bool on) {
    // Stores 1 or 0, so that the test in Read gives the same switch back.
    engine::storage::Settings().SetInt(key, on ? 1 : 0);
}

}  // namespace

void Preference::Awake() {
    _sfxOn = Read(OptionSfx);
    _musicOn = Read(OptionMusic);
    _vibrationOn = Read(OptionVibration);
}

void Preference::SetSfxOn(bool on) {
    _sfxOn = on;
    Write(OptionSfx, on);
}

void Preference::SetMusicOn(bool on) {
    _musicOn = on;
    Write(OptionMusic, on);
}

void Preference::SetVibrationOn(bool on) {
    _vibrationOn = on;
    Write(OptionVibration, on);
}

}  // namespace Corvane
