/*
 * Awake picks the effect and music sources and fills _dict, through which the play methods look
 * clips up by name. The current track is remembered in _currentMusicKey, which PlayMusic sets and
 * StopMusic clears; it records what was chosen, not whether it sounds. Pitched effects borrow a
 * source from _pitchedSfxPlayers, and the ReturnAfter routine puts it back. The play methods and
 * ResumeMusic ask the player's preferences at each call.
 */
#include "game/device/sound_manager.h"

#include <stdexcept>

#include "platform/core/log.h"

#include "game/data/preference.h"

namespace Corvane {

namespace {

// Without a Preference the answer is off, so effects stay silent; MusicOn follows the same rule.
bool SfxOn() {
    const Preference* preference = Preference::Instance();
    return preference && preference->SfxOn();
}

bool MusicOn() {
    const Preference* preference = Preference::Instance();
    return preference && preference->MusicOn();
}

}  // namespace

void SoundManager::Awake() {
    std::vector<engine::AudioSource*> sources = GetComponents<engine::AudioSource>();
    // With none or one found, two new sources are added, and a single existing one is not used.
    if (sources.size() < 2) {
        sources = {&object().AddComponent<engine::AudioSource>(),
                   &object().AddComponent<engine::AudioSource>()};
    }
    _sfxPlayer = engine::Ref<engine::AudioSource>(sources[0]);
    _musicPlayer = engine::Ref<engine::AudioSource>(sources[1]);
    for (const std::string& path : clips) {
        engine::Result<engine::AudioClipRef> loaded = engine::AudioClip::Load(path);
        if (!loaded) {
            engine::Log::Warning("[SoundManager] " + loaded.error() + "; that clip is skipped");
            continue;
        }
        const engine::AudioClipRef clip = *std::move(loaded);
        // emplace keeps the first clip when the name is taken: "a/kick.wav" and "b/kick.wav" are
        // both "kick", so the second throws while the earlier entries remain.
        if (!_dict.emplace(clip->name(), clip).second)
            throw std::invalid_argument("[SoundManager] two clips are named '" + clip->name() +
                                        "' (the second is " + path + ")");
    }
}

const engine::AudioClip* SoundManager::GetAudioClip(const std::string& key) const {
    const auto found = _dict.find(key);
    return found == _dict.end() ? nullptr : found->second.get();
}

// A name without a clip is ignored without a warning.
void SoundManager::PlaySfx(const std::string& key) {
    if (!SfxOn())
        return;
    const engine::AudioClip* clip = GetAudioClip(key);
    engine::AudioSource* player = _sfxPlayer.get();
    if (clip && player)
        player->PlayOneShot(*clip);
}

void SoundManager::PlaySfx(const std::string& key, float pitch) {
    if (!SfxOn())
        return;
    const engine::AudioClip* clip = GetAudioClip(key);
    if (!clip)
        return;
    engine::Ref<engine::AudioSource> source;
    // A source destroyed from outside is dropped rather than handed out.
    while (!_pitchedSfxPlayers.empty() && !source.get()) {
        // The loop ends at the first live source or an empty list: from a destroyed one followed
        // by a live one it takes the second, and from a lone destroyed one it falls through to
        // adding a new source.
        source = _pitchedSfxPlayers.front();
        _pitchedSfxPlayers.pop_front();
    }
    if (!source.get())
        source = engine::Ref<engine::AudioSource>(&object().AddComponent<engine::AudioSource>());
    // Set on each use, since a reused source may still have the pitch of its last effect.
    source.get()->SetPitch(pitch);
    source.get()->PlayOneShot(*clip);
    // The clip's own length, whatever the pitch: a slowed clip may still sound when its source is
    // handed out again, and then plays over it.
    StartRoutine(ReturnAfter(source, clip->length()));
}

// The source is taken by value because the routine outlives the call that started it; a reference
// to the caller's local would dangle after the wait.
engine::Routine SoundManager::ReturnAfter(engine::Ref<engine::AudioSource> source, float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    // Returned at the back and taken from the front, so the source idle longest is used next.
    _pitchedSfxPlayers.push_back(source);
}

void SoundManager::PlayMusic(const std::string& key, bool loop, float delay) {
    // With music off the key is not recorded, so the same request can succeed once music is on
    // again.
    if (!MusicOn() || key == _currentMusicKey)
        return;
    const auto found = _dict.find(key);
    // An unknown name returns before anything changes, and the current track goes on.
    if (found == _dict.end())
        return;
    _currentMusicKey = key;
    engine::AudioSource* player = _musicPlayer.get();
    if (!player)
        return;
    player->Stop();
    // The music source keeps the track as its own clip, so that the delayed start, the loop and
    // ResumeMusic all play it.
    player->SetClip(found->second);
    player->SetLoop(loop);
    player->PlayDelayed(delay);
}

bool SoundManager::IsMusicPlaying(const std::string& music) const {
    return MusicPlaying() && music == _currentMusicKey;
}

void SoundManager::StopMusic() {
    // Forgetting the name lets PlayMusic start the same track again, and leaves ResumeMusic
    // nothing to resume.
    _currentMusicKey.clear();
    if (engine::AudioSource* player = _musicPlayer.get())
        player->Stop();
}

void SoundManager::ResumeMusic() {
    engine::AudioSource* player = _musicPlayer.get();
    // Needs the switch on, a chosen track and a silent source, so a call while the track sounds
    // does not restart it.
    if (MusicOn() && MusicPlaying() && player && !player->isPlaying())
        player->Play();
}

void SoundManager::SetLoopMusic(bool value) {
    if (engine::AudioSource* player = _musicPlayer.get())
        player->SetLoop(value);
}

std::vector<engine::AudioSource*> SoundManager::idlePitchedSources() const {
    std::vector<engine::AudioSource*> idle;
    // A source destroyed while idle appears as a null pointer.
    for (const auto& source : _pitchedSfxPlayers)
        idle.push_back(source.get());
    return idle;
}

}  // namespace Corvane
