// The sound manager: short effects and one music track by name, obeying the player's sound-effect
// and music switches. Plain effects share one source; pitched effects each take a source from a
// pool that grows on demand and gets the source back once the clip has had time to finish.
#pragma once

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include "game/frame/singleton.h"

namespace Corvane {

class SoundManager : public Singleton<SoundManager> {
public:
    // The live manager, created on first use when no scene holds one; none once the application
    // quits (see Singleton).
    using Singleton<SoundManager>::Instance;

    // Editor-set: the clips' resource paths ("sounds/kick.wav"); each clip is known by its own name
    // (the file's name without folder and extension). Registered when the component is created.
    std::vector<std::string> clips;

    void PlaySfx(const std::string& key);
    void PlaySfx(const std::string& key, float pitch);
    // Makes `key` the current track: it starts on the music source after `delay` seconds and
    // repeats when `loop` is set. The current track again, or a name without a clip: nothing.
    void PlayMusic(const std::string& key, bool loop, float delay);
    // Whether `music` is the current track's name (not whether it sounds).
    bool IsMusicPlaying(const std::string& music) const;
    void StopMusic();
    void ResumeMusic();
    void SetLoopMusic(bool value);

    // Takes its two sources and registers the clips. A clip that cannot be read is one warning and
    // is skipped; two clips of one name raise std::invalid_argument, which ends the registration at
    // the second.
    void Awake() override;

    // For tests and the benchmark: the idle pitched sources, front first.
    std::vector<engine::AudioSource*> idlePitchedSources() const;
    engine::AudioSource* sfxPlayer() const { return _sfxPlayer.get(); }
    engine::AudioSource* musicPlayer() const { return _musicPlayer.get(); }

private:
    const engine::AudioClip* GetAudioClip(const std::string& key) const;
    bool MusicPlaying() const { return !_currentMusicKey.empty(); }
    engine::Routine ReturnAfter(engine::Ref<engine::AudioSource> source, float seconds);

    engine::Ref<engine::AudioSource> _sfxPlayer;
    engine::Ref<engine::AudioSource> _musicPlayer;
    std::string _currentMusicKey;
    std::list<engine::Ref<engine::AudioSource>> _pitchedSfxPlayers;
    std::unordered_map<std::string, engine::AudioClipRef> _dict;
};

}  // namespace Corvane

// A component without fields whose start and per-frame steps do nothing: kept for the scenes that
// hold it.
class SoundController : public engine::Behaviour {
public:
    void Start() override {}
    void Update() override {}
};
