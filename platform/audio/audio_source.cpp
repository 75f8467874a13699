/*
 * Turns the component's calls into voices of the current backend's mixer and remembers their ids:
 * one for the own clip, a list for one-shots. The mixer ends voices by itself, so a kept id may be
 * stale and is checked with IsPlaying. A delayed start holds no voice; it is a due time that
 * AudioSystem compares with the clock each frame until Play or Stop clears it.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace engine {

namespace {

audio::Mixer& Voices() {
    return audio::CurrentBackend().mixer();
}

}  // namespace

void AudioSource::Awake() {
    // Adds the system even if no start is ever delayed, because it also moves the backend's time
    // on.
    AudioSystem::Of(object().world());
    if (!clipPath.empty() && !clip_) {
        if (Result<AudioClipRef> loaded = AudioClip::Load(clipPath))
            clip_ = *std::move(loaded);
        else
            Log::Warning(loaded.error() + " (AudioSource on '" + name() + "')");
    }
    if (playOnAwake)
        Play();
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (!isActiveAndEnabled())
        return;
    audio::Mixer& mixer = Voices();
    // One-shots that ran out are dropped here, so the list does not grow with every shot.
    std::erase_if(oneShots_, [&mixer](audio::VoiceId id) { return !mixer.IsPlaying(id); });
    const audio::VoiceId id = mixer.Play(clip.data(), pitch_, volume_ * volumeScale, false);
    if (id != audio::kNoVoice)
        oneShots_.push_back(id);
}

void AudioSource::Play() {
    // Clearing the due time cancels a pending start, and the system then drops its entry.
    startAt_ = -1;
    Voices().Stop(voice_);
    voice_ = audio::kNoVoice;
    if (!clip_ || !isActiveAndEnabled())
        return;
    voice_ = Voices().Play(clip_->data(), pitch_, volume_, loop_);
}

void AudioSource::PlayDelayed(float seconds) {
    if (seconds <= 0) {
        Play();
        return;
    }
    Voices().Stop(voice_);
    voice_ = audio::kNoVoice;
    startAt_ = Time::realtimeAsDouble() + seconds;
    AudioSystem::Of(object().world()).Schedule(*this);
}

void AudioSource::StartIfDue(double now) {
    // The small margin absorbs rounding in the clock: a start due at 2.5 fires at 2.4999999999
    // instead of a frame later.
    if (startAt_ >= 0 && now + 1e-9 >= startAt_)
        Play();
}

void AudioSource::Stop() {
    startAt_ = -1;
    StopVoices();
}

bool AudioSource::isPlaying() const {
    return startAt_ >= 0 || Voices().IsPlaying(voice_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    Voices().SetLoop(voice_, loop);
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::clamp(pitch, audio::Mixer::kMinPitch, audio::Mixer::kMaxPitch);
    audio::Mixer& mixer = Voices();
    mixer.SetPitch(voice_, pitch_);
    for (const audio::VoiceId id : oneShots_)
        mixer.SetPitch(id, pitch_);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // Reaches the own voice only; one-shots keep the volume they began with.
    Voices().SetVolume(voice_, volume_);
}

void AudioSource::StopVoices() {
    audio::Mixer& mixer = Voices();
    mixer.Stop(voice_);
    voice_ = audio::kNoVoice;
    for (const audio::VoiceId id : oneShots_)
        mixer.Stop(id);
    oneShots_.clear();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace engine
