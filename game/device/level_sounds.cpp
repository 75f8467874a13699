/*
 * Small components turn engine hooks, animation events and match results into sounds and
 * vibrations. They pass names to PlayEffect and VibrateNamed, which find the shared SoundManager
 * and Utils and do nothing when there is none. The player's switches are tested inside those two,
 * not here. RegisterDeviceTypes makes the components, their fields and their callable operations
 * known to the engine by name.
 */
#include "game/device/level_sounds.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

#include "game/device/fps.h"
#include "game/device/sound_manager.h"
#include "game/device/string_list.h"
#include "game/device/utils.h"

namespace Corvane {

namespace {

// An empty key means no sound is set, and returns before the manager is looked up.
void PlayEffect(const std::string& key, float pitch) {
    if (key.empty())
        return;
    SoundManager* sound = SoundManager::Instance();
    if (!sound)
        return;
    // An exact comparison: the default 1 goes to the shared source, while 0.99 already takes a
    // pooled source with a pitch of its own.
    if (pitch == 1.0f)
        sound->PlaySfx(key);
    else
        sound->PlaySfx(key, pitch);
}

}  // namespace

// Names match by exact characters, so "light" only logs the warning. Empty is sorted out first,
// since it means no vibration rather than a mistake.
void VibrateNamed(const std::string& level) {
    if (level.empty())
        return;
    Utils* utils = Utils::Instance();
    if (!utils)
        return;
    if (level == "Flash")
        utils->VibrateFlash();
    else if (level == "Light")
        utils->VibrateLight();
    else if (level == "Medium")
        utils->VibrateMedium();
    else if (level == "Heavy")
        utils->VibrateHeavy();
    else
        engine::Log::Warning("unknown vibration '" + level + "' (Flash, Light, Medium or Heavy)");
}

// The key comes from the caller and the pitch from the component; sfx is not used here.
void SoundEvents::PlaySfx(const std::string& key) {
    PlayEffect(key, pitch);
}

void SoundEvents::Play() {
    PlayEffect(sfx, pitch);
}

// Runs at each enabling, so an object hidden and shown again sounds again.
void SoundOnEnable::OnEnable() {
    PlayEffect(sfx, pitch);
    VibrateNamed(vibration);
}

void SoundOnTrigger::OnTriggerEnter(engine::Collider& other) {
    if (once && sounded_)
        return;
    // The empty test is needed because none_of is true for an empty list, which would otherwise
    // reject every collider.
    if (!tags.empty() && std::none_of(tags.begin(), tags.end(), [&other](const std::string& tag) {
            return other.CompareTag(tag);
        }))
        return;
    // Set after the tag test, so a collider with another tag does not use up the one sound. It is
    // set even if the player's switch then keeps the effect silent.
    sounded_ = true;
    PlayEffect(sfx, 1.0f);
}

void MatchSounds::Start() {
    // A level without music leaves the track already playing alone.
    if (music.empty())
        return;
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayMusic(music, true, musicDelay);
}

void MatchSounds::OnMatchResult(const std::string& result) {
    if (result == "win")
        PlayEffect(win, 1.0f);
    else if (result == "loss")
        PlayEffect(lose, 1.0f);
    else if (result == "draw")
        PlayEffect(draw, 1.0f);
    // Outside the chain above, so any result vibrates, also one that has no sound.
    VibrateNamed(vibration);
}

void SurviveSceneLoads::Awake() {
    // Only a root object is handed over to be kept; a child gets a warning and no other change.
    if (transform().parent() == nullptr)
        engine::DontDestroyOnLoad(object());
    else
        engine::Log::Warning("SurviveSceneLoads on '" + name() +
                             "', which is not a root object: it goes with its scene");
}

// The quoted names are separate from the C++ ones: renaming a member leaves its registered name as
// it was, and a new field must be added here to be known.
void RegisterDeviceTypes() {
    using engine::TypeRegistry;
    engine::RegisterAudioTypes();
    TypeRegistry::Register<SoundManager>("SoundManager").Field("clips", &SoundManager::clips);
    // This class is declared outside Corvane, hence the leading colons.
    TypeRegistry::Register<::SoundController>("SoundController");
    TypeRegistry::Register<Utils>("Utils");
    TypeRegistry::Register<StringList>("StringList").Field("strings", &StringList::strings);
    TypeRegistry::Register<FPS>("FPS").Field("fpsText", &FPS::fpsText);
    TypeRegistry::Register<SoundEvents>("SoundEvents")
        .Field("pitch", &SoundEvents::pitch)
        .Field("sfx", &SoundEvents::sfx)
        .Operation("PlaySfx", &SoundEvents::PlaySfx)
        .Operation("Play", &SoundEvents::Play);
    TypeRegistry::Register<SoundOnEnable>("SoundOnEnable")
        .Field("sfx", &SoundOnEnable::sfx)
        .Field("pitch", &SoundOnEnable::pitch)
        .Field("vibration", &SoundOnEnable::vibration);
    TypeRegistry::Register<SoundOnTrigger>("SoundOnTrigger")
        .Field("sfx", &SoundOnTrigger::sfx)
        .Field("tags", &SoundOnTrigger::tags)
        .Field("once", &SoundOnTrigger::once);
    TypeRegistry::Register<MatchSounds>("MatchSounds")
        .Field("win", &MatchSounds::win)
        .Field("lose", &MatchSounds::lose)
        .Field("draw", &MatchSounds::draw)
        .Field("vibration", &MatchSounds::vibration)
        .Field("music", &MatchSounds::music)
        .Field("musicDelay", &MatchSounds::musicDelay)
        .Operation("OnMatchResult", &MatchSounds::OnMatchResult);
    TypeRegistry::Register<SurviveSceneLoads>("SurviveSceneLoads");
}

}  // namespace Corvane
